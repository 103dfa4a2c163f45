/*
 * Writes log lines to a replaceable sink or to stderr, and makes outside text fit to print. The
 * three log calls differ only in the prefix they give Emit, which reads the sink and the quiet
 * flag under g_mutex, so lines from several threads do not mix. Echo stands apart: it builds a
 * string and touches no shared state.
 */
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
        // The sink runs with g_mutex held, so it must not log or call SetSink or SetQuiet itself.
        g_sink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}
} // namespace

void Debug::Log(std::string_view line) { Emit("", line); }
void Debug::LogWarning(std::string_view line) { Emit("warning: ", line); }
void Debug::LogError(std::string_view line) { Emit("error: ", line); }

namespace {

// Length of the well-formed UTF-8 sequence of a printable character at `i`, or 0.
std::size_t PrintableUtf8(std::string_view v, std::size_t i) {
    const auto c = static_cast<unsigned char>(v[i]);
    std::size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    if (n == 0 || i + n > v.size()) return 0;
    // Continuation bytes have the bit form 10xxxxxx; one that does not rejects the whole sequence.
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(v[i + k]) & 0xc0) != 0x80) return 0;
    if (c == 0xc2 && static_cast<unsigned char>(v[i + 1]) < 0xa0) return 0; // C1 control characters
    return n;
}

} // namespace

std::string Debug::Echo(std::string_view value, std::size_t keep) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size() && i < keep) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '\\') {
            // Doubled so that a backslash in the value cannot be mistaken for the start of a \xNN
            // escape.
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? PrintableUtf8(value, i) : 0; n > 0 && i + n <= keep) {
            out.append(value.substr(i, n)); // readable text stays readable
            i += n;
        } else if (n > 0) {
            // With keep at 80, a three-byte character starting at offset 78 would end at 81, so
            // the output stops before it.
            break; // a character cut in two is left out
        } else {
            char hex[5];
            // Five chars hold the backslash, the x, two digits and the terminator.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        }
    }
    if (i < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

void Debug::SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void Debug::SetQuiet(bool quiet) {
    std::lock_guard lock(g_mutex);
    g_quiet = quiet;
}

} // namespace engine
