#pragma once
// The debug log's lines while a test looks, and whether each can be shown as it is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Debug.h"

namespace log_lines {

// Collects every log line from construction to destruction, also in a test that is otherwise
// quiet; quiet again afterwards when `quietAfter`.
class Capture {
public:
    explicit Capture(bool quietAfter = false) : quietAfter_(quietAfter) {
        engine::Debug::SetQuiet(false);
        engine::Debug::SetSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~Capture() {
        engine::Debug::SetSink({});
        engine::Debug::SetQuiet(quietAfter_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines;

private:
    bool quietAfter_;
};

// Every line short and on one line, with no byte a terminal would act on: what a warning that
// echoes a stored or outside value must look like.
inline ::testing::AssertionResult AllTame(const std::vector<std::string>& lines) {
    if (lines.empty()) return ::testing::AssertionFailure() << "no lines";
    for (const std::string& l : lines) {
        if (l.size() >= 400) return ::testing::AssertionFailure() << l.size() << " bytes: " << l.substr(0, 120);
        for (unsigned char c : l)
            if (c < 0x20 || c == 0x7f)
                return ::testing::AssertionFailure() << "byte " << int(c) << " in: " << l.substr(0, 120);
    }
    return ::testing::AssertionSuccess();
}

} // namespace log_lines
