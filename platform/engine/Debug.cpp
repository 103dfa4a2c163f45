#include "platform/engine/Debug.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
Debug::Sink g_sink;
bool g_quiet = false;

void Emit(std::string_view prefix, std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_quiet) return;
    std::string text(prefix);
    text.append(line);
    if (g_sink) {
        g_sink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}
} // namespace

void Debug::Log(std::string_view line) { Emit("", line); }
void Debug::LogWarning(std::string_view line) { Emit("warning: ", line); }
void Debug::LogError(std::string_view line) { Emit("error: ", line); }

void Debug::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void Debug::SetQuiet(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quiet = quiet;
}

} // namespace engine
