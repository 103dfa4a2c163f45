// The game in a real window under a virtual display: a frame is drawn and can be saved.
#include <gtest/gtest.h>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

using window_run::RunWindowed;

TEST(AppWindow, DrawsTheStartSceneAndSavesAScreenshot) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = window_run::RunFolder("window");
    fs::path png = dir / "shot.png";
    ASSERT_EQ(RunWindowed("--scene Placeholder --frames 10 --screenshot " + png.string(), dir), 0);

    window_run::Shot shot;
    ASSERT_TRUE(window_run::ReadShot(png, shot)) << shot.error;
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    // Sky, grass, a tractor and the interface: far more than one flat colour.
    EXPECT_GT(shot.Colours(), 50u);
    fs::remove_all(dir);
}

TEST(AppWindow, NoDisplaySaysSoInOneLineAndSuggestsHeadless) {
    fs::path dir = window_run::RunFolder("nodisplay");
    auto r = game_process::Run("--prefs " + (dir / "prefs.sqlite3").string() + " --frames 1", dir,
                               "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(r.status, 2);
    const std::string& all = r.err;
    EXPECT_NE(all.find("--headless"), std::string::npos) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
    fs::remove_all(dir);
}

} // namespace
