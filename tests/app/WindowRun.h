#pragma once
// Running the game in a real window under a virtual display, and reading back its screenshot.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"
#include "tests/support/GameProcess.h"

namespace window_run {

inline bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
inline bool HaveXvfbAndFlock() { return HaveXvfb() && std::system("command -v flock >/dev/null 2>&1") == 0; }

// Runs this test program's own tests matching `filter` in a 1280x720 window, one virtual display at a
// time, with `pictureVar` naming `folder` for the pictures they keep and the run's output in
// folder/run.log. True when the run ended well.
inline bool RunOwnTestsWindowed(const std::string& filter, const std::string& pictureVar,
                                const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = pictureVar + "=" + folder.string() +
                            " flock /tmp/tractorfarm-xvfb.lock xvfb-run -a -s '-screen 0 1280x720x24' " + self +
                            " --gtest_filter='" + filter + "' >" + (folder / "run.log").string() + " 2>&1 </dev/null";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

// A fresh folder for one run's store, output and pictures.
inline std::filesystem::path RunFolder(const std::string& name) { return game_process::ScratchFolder(name); }

// Runs tractorfarm in a 1280x720 window with its store in `dir`; returns the exit status. One virtual
// display at a time: parallel xvfb-run calls can pick the same display number.
inline int RunWindowed(const std::string& args, const std::filesystem::path& dir) {
    return game_process::Run("--prefs " + (dir / "prefs.sqlite3").string() + " " + args, dir,
                             "flock /tmp/tractorfarm-xvfb.lock xvfb-run -a -s '-screen 0 1280x720x24'")
        .status;
}

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    // Distinct colours over a sparse sample of the pixels: a flat frame has one or two.
    size_t Colours() const {
        std::set<std::uint32_t> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 97)
            seen.insert(std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
        return seen.size();
    }
    // The pixel at x, y counted from the top left as on screen, as 0xRRGGBB (rows are kept bottom first).
    std::uint32_t At(int x, int y) const {
        size_t row = static_cast<size_t>(height - 1 - y);
        size_t i = (row * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
    }
};

inline bool ReadShot(const std::filesystem::path& png, Shot& shot) {
    return engine::Screenshot::ReadPng(png.string(), shot.width, shot.height, shot.rgba, shot.error);
}

} // namespace window_run
