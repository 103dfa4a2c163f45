// A race drawn in a real window under a virtual display: the countdown on the grid, the field racing
// together and the finish window, kept in the build folder as pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

TEST(RaceWindow, TheCountdownTheFieldRacingAndTheFinish) {
    // Needs the display wrapper; without it the test is skipped rather than failed.
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = window_run::RunFolder("race_window");
    // The pictures go beside TF_BIN_DIR instead of into the run folder, because the run folder is
    // deleted at the end of a passing test.
    const fs::path kept = fs::path(TF_BIN_DIR).parent_path() / "race";
    fs::create_directories(kept);
    // With old pictures gone, each file read below must come from this run; a leftover could
    // otherwise hide a screenshot that was not written.
    for (const char* name : {"countdown.png", "racing.png", "finish.png"}) fs::remove(kept / name);
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the game is started with it.
    std::ofstream(dir / "shots.tfs") << "pref set CURRENTVERSION text 1.04\n"
                                        "pref set \"Race 0 Laps\" int 1\n"
                                        "pref set AutoUnlockNextRace text TRUE\n"
                                        "pref set \"Race Reward1\" int 240\npref set \"Race Reward2\" int 140\n"
                                        "pref set \"Race Reward3\" int 60\n"
                                        "race autodrive on\n"
                                        "scene \"0City Circuit\"\nwait 1.2\n"
                                        "screenshot " << (kept / "countdown.png").string() << "\n"
                                        "wait 4.2\n"
                                        "screenshot " << (kept / "racing.png").string() << "\n"
                                        "timescale 5\nrace finished 240\ntimescale 1\nwait 0.5\n"
                                        "screenshot " << (kept / "finish.png").string() << "\nquit\n";
    // A failure here returns before the clean-up at the end, which leaves the script and the
    // captured output in the run folder to look at.
    ASSERT_EQ(window_run::RunWindowed("--script " + (dir / "shots.tfs").string(), dir), 0)
        << game_process::Slurp(dir / "stderr");
    for (const char* file : {"countdown.png", "racing.png", "finish.png"}) {
        SCOPED_TRACE(file);
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(kept / file, shot)) << shot.error;
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
        // Colours looks at every 97th pixel, about 9500 of the 921600 here, so the limit is 150
        // distinct colours among those samples.
        EXPECT_GT(shot.Colours(), 150u) << "the track, the cars and the interface";
    }
    fs::remove_all(dir);
}

} // namespace
