// The first minutes in a real window, kept as pictures in the build folder: the first view with the
// wallet and the next step, backing up to the plough with the camera looking behind, a won job with
// its silver coins by the wallet, the pause screen over the price board refusing what is behind, and the
// profile card's not-enough-gold pop-up over it.
#include <gtest/gtest.h>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

game_process::Result Play(const fs::path& dir, const std::string& script) {
    fs::remove_all(dir / "prefs.sqlite3");
    // The script names its pictures relative to where the game runs.
    return game_process::Run("--prefs " + (dir / "prefs.sqlite3").string() + " --no-ads --dt 0.1 --script " +
                                 TF_SOURCE_DIR + "/scripts/" + script,
                             dir, "cd " + dir.string() + " && flock /tmp/tractorfarm-xvfb.lock xvfb-run -a -s '-screen 0 1280x720x24'");
}

void ExpectPicture(const fs::path& png) {
    SCOPED_TRACE(png.string());
    window_run::Shot shot;
    ASSERT_TRUE(window_run::ReadShot(png, shot)) << shot.error;
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    EXPECT_GT(shot.Colours(), 100u);
}

TEST(FirstMinutesWindow, TheFirstViewTheReverseTheWonJobAndThePauseOverThePricesArePictured) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(TF_BIN_DIR).parent_path() / "first_minutes";
    fs::remove_all(dir);
    fs::create_directories(dir);

    const game_process::Result first = Play(dir, "farm_first_view.tfs");
    ASSERT_EQ(first.status, 0) << first.all();
    EXPECT_NE(first.out.find("TaskText active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"Back up into a machine to hitch it\""),
              std::string::npos) << first.out;
    ExpectPicture(dir / "first-view.png");

    const game_process::Result run = Play(dir, "farm_first_minutes.tfs");
    ASSERT_EQ(run.status, 0) << run.all();
    EXPECT_NE(run.out.find("pref MachineAttached = 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text=\"Plough attached\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("TaskText active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"Plough Field 1 \xE2\x80\x94 7:"),
              std::string::npos) << run.out;
    // Paused over the price board: a tap on PRICES or RESCUE behind it does nothing.
    EXPECT_NE(run.out.find("tap 160 660 missed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tap 260 660 missed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("RescuePanel active=0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("PausePanel active=1"), std::string::npos) << run.out;
    for (const char* png : {"reversing.png", "job-won.png", "pause.png"}) ExpectPicture(dir / png);

    // The card's change with too little gold: its pop-up in front, the card's BACK behind it dead.
    const game_process::Result card = Play(dir, "farm_card_no_gold.tfs");
    ASSERT_EQ(card.status, 0) << card.all();
    EXPECT_NE(card.out.find("tap 820 166 missed"), std::string::npos) << card.out;
    EXPECT_NE(card.out.find("FarmNotEnoughGoldPopUp active=1"), std::string::npos) << card.out;
    EXPECT_NE(card.out.find("ProfileStats active=1"), std::string::npos) << card.out;
    ExpectPicture(dir / "card-no-gold.png");
}

} // namespace
