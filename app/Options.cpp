/*
 * Turns the words of the command line into an Options value, and holds the number parsers that
 * scripts and the prefs tool use too. ParseOptions walks the words once, left to right, and the
 * first word it cannot accept ends the walk with one line in `error` and no Options, so a caller
 * does not get a half-filled one. The number parsers write their result on success alone.
 * ParseFloat and ParseInt narrow what ParseDouble and ParseLong accept, so the rule that the whole
 * text must be used up is kept in those two.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/engine/Services.h"

namespace app {

// strtod does not clear errno, so it is zeroed first and an old error cannot spoil a good number.
// The end pointer must reach the end of the text: "12abc" stops after two of five characters and
// is refused. isfinite turns away "inf" and "nan", which strtod itself reads without complaint.
bool ParseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseFloat(const std::string& text, float& out) {
    double v = 0;
    // The range is tested while the value is still a double, because converting one outside
    // float's range is undefined behaviour.
    if (!ParseDouble(text, v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(v);
    return true;
}

bool ParseLong(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so "010" is ten and "0x10" is refused: reading stops at the x, one
    // character into four.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

bool ParseInt(const std::string& text, int& out) {
    long long v = 0;
    // Reading through long long lets a value such as 3000000000 parse and then fail the comparison
    // with int's limit of 2147483647, instead of being cut down by the cast.
    if (!ParseLong(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

// The option list is written by hand, as are the limits in it, so a change to a branch of
// ParseOptions or to a bound in the header needs the same change here.
std::string UsageText(const std::vector<std::pair<int, std::string>>& scenes) {
    std::string text =
        "usage: tractorfarm [--headless] [--scene NAME|INDEX] [--prefs FILE] [--frames N] [--seconds S]\n"
        "                  [--dt SECONDS] [--script FILE] [--now \"YYYY-MM-DD HH:MM:SS\"] [--seed N]\n"
        "                  [--screenshot FILE] [--offline] [--no-ads] [--realtime] [--memory MB]\n"
        "                  [--width W] [--height H]\n"
        "       tractorfarm matchmaker --port N [--address A] [--expire SECONDS]\n"
        "       tractorfarm prefs [--prefs FILE] list | get KEY | set KEY int|float|text VALUE | delete KEY | delete-all\n"
        "       tractorfarm --help\n"
        "\n"
        "options:\n"
        "  --headless           no window, no sound: for tests and automation\n"
        "  --scene NAME|INDEX   the scene to start in (default: build index 0, the main menu)\n"
        "  --prefs FILE         the save file to use instead of the one in your data folder\n"
        "  --frames N           stop after N frames\n"
        "  --seconds S          stop after S seconds of game time\n"
        "  --dt SECONDS         a fixed step per frame (headless default 1/60); with --seed, runs repeat exactly\n"
        "  --script FILE        run an automation script (see docs/automation.md)\n"
        "  --now \"YYYY-MM-DD HH:MM:SS\"  start the game's clock at this time; it then moves with game time\n"
        "  --seed N             seed the game's random numbers, for repeatable runs\n"
        "  --screenshot FILE    write a PNG of the last frame (needs a window)\n"
        "  --offline            the game sees no network\n"
        "  --no-ads             no adverts are available\n"
        "  --realtime           headless: keep frames at wall-clock pace (for network play)\n"
        "  --memory MB          the memory size the game sees, in MB (default: the machine's)\n"
        "  --width W            the window's width in pixels (320 to 16384; default 1280)\n"
        "  --height H           the window's height in pixels (320 to 16384; default 720)\n"
        "  --help, -h           this text\n"
        "\n"
        "  matchmaker           run the lobby server that racing players meet on\n"
        "  prefs                read or change the save file (list names the file it read)\n";
    if (!scenes.empty()) {
        text += "\nscenes:\n";
        for (const auto& [index, name] : scenes) {
            std::string number = std::to_string(index);
            // Right-aligns the index in three columns: "7" gets two spaces, "42" one. The size is
            // compared before subtracting because size_t is unsigned and 3 - 4 would wrap to a
            // huge count.
            text += "  " + std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "  " + name + "\n";
        }
    }
    return text;
}

// A repeated option overwrites its earlier value, so the last one wins. --help sets a flag and
// parsing goes on, so a bad word after it is still an error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following word as it stands, even one that starts with a dash, so "--frames
        // -5" gets as far as the range check and its message. Advancing `i` here keeps the loop
        // from reading the value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--no-ads") {
            o.noAds = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--now") {
            if (!value(o.now)) return std::nullopt;
            // Parsed here just to reject a bad time early; the result is dropped and Options keeps
            // the text.
            if (!engine::DateTime::Parse(o.now)) {
                error = "--now wants \"YYYY-MM-DD HH:MM:SS\", got \"" + o.now + "\"";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // Zero is allowed. Negatives are refused because -1 in Options means unbounded, which
            // is reached by leaving the option out.
            if (!ParseLong(v, o.frames) || o.frames < 0 || o.frames > kMaxRunFrames) {
                error = "--frames wants a whole number of frames from 0 to " + std::to_string(kMaxRunFrames) + ", got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            // The message spells out 604800, which is kMaxRunSeconds (7 * 86400), so the two must
            // change together.
            if (!ParseDouble(v, o.seconds) || o.seconds < 0 || o.seconds > kMaxRunSeconds) {
                error = "--seconds wants a number of seconds from 0 to 604800 (a week), got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.dt) || o.dt < kMinFrameSeconds || o.dt > 1) {
                error = "--dt wants seconds per frame from 0.0001 to 1, got \"" + v + "\"";
                return std::nullopt;
            }
            // Lets a caller tell a step typed as the default value from no --dt at all.
            o.dtGiven = true;
        } else if (a == "--memory") {
            if (!value(v)) return std::nullopt;
            // Zero is refused because memoryMB uses it to mean the machine's own size.
            if (!ParseInt(v, o.memoryMB) || o.memoryMB < 1) {
                error = "--memory wants a memory size in MB above 0, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--width" || a == "--height") {
            if (!value(v)) return std::nullopt;
            int side = 0;
            // Both ends are included: 320 passes and 319 does not. One check serves both options,
            // and `a` then picks the field to set.
            if (!ParseInt(v, side) || side < kMinWindowSide || side > kMaxWindowSide) {
                error = a + " wants pixels from " + std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                        ", got \"" + v + "\"";
                return std::nullopt;
            }
            (a == "--width" ? o.width : o.height) = side;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            long long s = 0;
            // Read as a signed number, so the largest seed is 9223372036854775807. Negatives must
            // be stopped before the cast, which would turn -1 into 18446744073709551615.
            if (!ParseLong(v, s) || s < 0) {
                error = "--seed wants a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<unsigned long long>(s);
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace app
