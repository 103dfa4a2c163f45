// The game in a real window under a virtual display: a frame is drawn and can be saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/render/Screenshot.h"

namespace fs = std::filesystem;

namespace {

int RunWindowed(const std::string& args, const fs::path& dir) {
    std::string cmd = "xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(TF_BIN_DIR) + "/tractorfarm --prefs " +
                      (dir / "prefs.sqlite3").string() + " " + args + " >" + (dir / "log").string() + " 2>&1 </dev/null";
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(AppWindow, DrawsTheStartSceneAndSavesAScreenshot) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = fs::temp_directory_path() / ("tf_window_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "shot.png";
    ASSERT_EQ(RunWindowed("--scene Placeholder --frames 10 --screenshot " + shot.string(), dir), 0);

    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(engine::Screenshot::ReadPng(shot.string(), w, h, rgba, error)) << error;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Sky, grass, a tractor and the interface: far more than one flat colour.
    std::set<std::uint32_t> colours;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 97)
        colours.insert(std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u);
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
