#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The debug log: plain text lines. Nothing in the game depends on what is logged.
class Debug {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void Log(std::string_view line);
    static void LogWarning(std::string_view line);
    static void LogError(std::string_view line);

    // Replaces where lines go (stderr by default); an empty sink restores stderr.
    static void SetSink(Sink sink);
    // Lines are also dropped entirely when quiet (benchmarks, noisy tests).
    static void SetQuiet(bool quiet);

    // A value from outside (a store, a data file, a script) as a log line may show it: control and
    // other non-printing bytes as \xNN, a backslash as \\, and at most `keep` bytes of the value
    // followed by "... (N bytes)" when it is longer.
    static std::string Echo(std::string_view value, std::size_t keep = 80);
};

} // namespace engine
