// The farm and the menu drawn in a real window: a full frame with sky above and grass below.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

bool Bluish(std::uint32_t c) { return (c & 0xff) > (c >> 16 & 0xff) + 30; }
bool Greenish(std::uint32_t c) { return (c >> 8 & 0xff) > (c >> 16 & 0xff) && (c >> 8 & 0xff) > (c & 0xff) + 30; }

TEST(FarmWindow, TheFarmAndTheMenuAreDrawnUnderTheSkyOnGrass) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* scene;
        int skyX, skyY, grassX, grassY; // from the top left, clear of the interface
    };
    for (const Case c : {Case{"Farm", 640, 40, 640, 660}, Case{"Menu", 640, 20, 150, 660}}) {
        SCOPED_TRACE(c.scene);
        fs::path dir = window_run::RunFolder(std::string("farm_window_") + c.scene);
        fs::path png = dir / "shot.png";
        // A later start: no intro camera in front of the farm.
        ASSERT_EQ(game_process::Run("prefs --prefs " + (dir / "prefs.sqlite3").string() + " set TutorialID int 3", dir).status, 0);
        // The menu past its intro, with a profile made, as a returning player sees it.
        std::string args = std::string("--scene ") + c.scene + " --frames 20";
        if (std::string(c.scene) == "Menu") {
            std::ofstream(dir / "menu.tfs") << "wait 3.7\npress FirstTimePanel\npress PlayerProfilePanelAvatar1\n"
                                               "press PlayerProfilePanelNameField\ntype Sam\nwait 0.3\n"
                                               "press ProfileNextBtn\nframes 5\n";
            args = std::string("--scene Menu --script ") + (dir / "menu.tfs").string();
        }
        ASSERT_EQ(window_run::RunWindowed(args + " --screenshot " + png.string(), dir), 0);
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(png, shot)) << shot.error;
        ASSERT_EQ(shot.width, 1280);
        ASSERT_EQ(shot.height, 720);
        EXPECT_GT(shot.Colours(), 200u) << "models, ground, sky and interface";
        EXPECT_TRUE(Bluish(shot.At(c.skyX, c.skyY))) << std::hex << shot.At(c.skyX, c.skyY);
        EXPECT_TRUE(Greenish(shot.At(c.grassX, c.grassY))) << std::hex << shot.At(c.grassX, c.grassY);
        fs::remove_all(dir);
    }
}

} // namespace
