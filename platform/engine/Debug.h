#pragma once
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
};

} // namespace engine
