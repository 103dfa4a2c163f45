// A first farm start in a real window: the intro, the first hint, the second hint after hitching the
// plough and the pause screen in the middle of the job, kept as pictures in the build folder.
#include <gtest/gtest.h>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

bool Light(std::uint32_t c) { return (c >> 16 & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c & 0xff) > 180; }

TEST(FirstStartWindow, TheIntroBothHintsAndThePauseScreenArePictured) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(TF_BIN_DIR).parent_path() / "first_start";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The script names its pictures relative to where the game runs.
    const game_process::Result run = game_process::Run(
        "--prefs " + (dir / "prefs.sqlite3").string() + " --no-ads --dt 0.1 --script " + TF_SOURCE_DIR +
            "/scripts/farm_first_start.tfs",
        dir, "cd " + dir.string() + " && flock /tmp/tractorfarm-xvfb.lock xvfb-run -a -s '-screen 0 1280x720x24'");
    ASSERT_EQ(run.status, 0) << run.all();
    EXPECT_NE(run.out.find("pref TutorialID = 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("pref TutorialID = 2"), std::string::npos) << run.out;
    // Both hints typed out in full when pictured.
    EXPECT_NE(run.out.find("text=\"Please drive tractor to plougher to attach\\nplougher on back of tractor\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("marker to field you want to plough!\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("PauseProgress active=1"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("PauseProgress active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"0%\""), std::string::npos)
        << "pictured with some of the field ploughed\n" << run.out;

    struct Case {
        const char* file;
        int x, y;   // from the top left
        bool light; // the light hint panel (or the pause panel) there
    };
    const Case cases[] = {{"intro.png", 640, 240, false}, {"hint1.png", 640, 140, true}, {"hint2.png", 640, 140, true},
                          {"pause.png", 640, 140, true},  {"pause.png", 960, 580, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(dir / c.file, shot)) << shot.error;
        ASSERT_EQ(shot.width, 1280);
        ASSERT_EQ(shot.height, 720);
        EXPECT_GT(shot.Colours(), 100u);
        EXPECT_EQ(Light(shot.At(c.x, c.y)), c.light) << std::hex << shot.At(c.x, c.y);
    }
}

} // namespace
