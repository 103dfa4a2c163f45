// The menu's screens drawn in a real window, kept in the build folder as pictures to look at: the main
// menu, the first-profile panel, the settings and their driving controls, the profile card, the menu after
// a free-cash advert, the tractor selection and its not-enough-cash pop-up.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

TEST(MenuWindow, EveryScreenOfTheMenuIsDrawnAndKept) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path shots = fs::path(TF_BIN_DIR).parent_path() / "menu-shots";
    fs::create_directories(shots);
    const char* names[] = {"profile", "menu", "settings", "controls", "tractors", "card", "freecash", "nocash"};
    for (const char* n : names) fs::remove(shots / (std::string(n) + ".png"));
    fs::path dir = window_run::RunFolder("menu_window");
    auto shot = [&](const char* n) { return "screenshot " + (shots / (std::string(n) + ".png")).string() + "\n"; };
    std::ofstream(dir / "menu.tfs") << "wait 3.7\npress FirstTimePanel\npress PlayerProfilePanelAvatar3\n"
                                       "press PlayerProfilePanelNameField\ntype Samantha\nwait 0.3\n"
                                    << shot("profile")
                                    << "press ProfileNextBtn\nwait 0.2\n" << shot("menu")
                                    << "press SettingsButton\n" << shot("settings")
                                    << "press ControlsButton\n" << shot("controls") << "press CloseControlsButton\n"
                                    << "press CloseSettingsButton\npress ProfileBadge\n" << shot("card")
                                    << "press CloseCardButton\npress FreeCashButton\nwait 5.8\n" << shot("freecash")
                                    << "press NewGameButton\npress NextTractorButton\nwait 1.2\n"
                                    << shot("tractors") << "press BuyButton\nwait 0.2\n" << shot("nocash") << "quit\n";
    ASSERT_EQ(window_run::RunWindowed("--script " + (dir / "menu.tfs").string(), dir), 0);
    for (const char* n : names) {
        SCOPED_TRACE(n);
        window_run::Shot picture;
        ASSERT_TRUE(window_run::ReadShot(shots / (std::string(n) + ".png"), picture)) << picture.error;
        EXPECT_EQ(picture.width, 1280);
        EXPECT_EQ(picture.height, 720);
        EXPECT_GT(picture.Colours(), 150u) << "the farm behind, the panels and their type";
    }
    fs::remove_all(dir);
}

} // namespace
