// The game in a real window under a virtual display: a frame is drawn and can be saved.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

using window_run::RunWindowed;

TEST(AppWindow, DrawsTheStartSceneAndSavesAScreenshot) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = window_run::RunFolder("tf_window");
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
    fs::path dir = fs::temp_directory_path() / ("tf_nodisplay_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(TF_BIN_DIR) +
                      "/tractorfarm --prefs " + (dir / "prefs.sqlite3").string() + " --frames 1 2>" +
                      (dir / "err").string() + " >/dev/null </dev/null";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    std::ifstream in(dir / "err");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("--headless"), std::string::npos) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
    fs::remove_all(dir);
}

} // namespace
