#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string scene;      // name or build index; empty: build index 0
    std::string prefsPath;  // empty: the user's data folder
    long long frames = -1;  // -1: unbounded
    double seconds = -1;    // -1: unbounded
    double dt = 1.0 / 60.0; // headless frame step
    bool dtGiven = false;
    std::string script;
    std::string now;        // "YYYY-MM-DD HH:MM:SS"
    std::optional<unsigned long long> seed;
    std::string screenshot; // PNG written after the last frame
    bool offline = false;
    bool noAds = false;
    bool realtime = false;  // headless: keep frames at wall-clock pace
    int memoryMB = 0;       // the memory size the game sees, MB; 0: the machine's
    bool help = false;
    int width = 1280, height = 720; // the window's size
};

// Parses the game's command line (not the prefs tool). On error returns nothing and sets `error`
// to one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The usage line and every option; `scenes` lists the scenes --scene accepts.
std::string UsageText(const std::vector<std::pair<int, std::string>>& scenes = {});
inline constexpr int kMinWindowSide = 320, kMaxWindowSide = 16384; // --width, --height

// Bounds of what a run or a script may ask for, so every run ends in a time a person waits for.
inline constexpr double kMinFrameSeconds = 1e-4;      // --dt
inline constexpr double kMaxRunSeconds = 7 * 86400.0; // --seconds, a script's wait
inline constexpr long long kMaxRunFrames = 100000000; // --frames, a script's frames
inline constexpr double kMaxClockShift = 1e10;        // a script's clock, about 300 years

// Strict number parsing shared by the command line and scripts.
bool ParseDouble(const std::string& text, double& out);
// A number that is finite once stored as a float (1e39 is finite as a double, not as a float).
bool ParseFloat(const std::string& text, float& out);
bool ParseLong(const std::string& text, long long& out);
// A whole number that fits in an int (a scene index, an int preference).
bool ParseInt(const std::string& text, int& out);

} // namespace app
