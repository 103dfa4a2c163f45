// Values from outside (a save, a data file, a script, the network) as the log shows them: cut to a
// readable length and with no byte that could rewrite a terminal or split a log line.
#include "platform/engine/Debug.h"
#include "platform/engine/World.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Debug;

TEST(DebugEchoTest, ValuesAreEscapedAndCut) {
    const struct {
        const char* what;
        std::string value;
        std::string shown;
    } cases[] = {
        {"plain text", "Field1", "Field1"},
        {"control bytes", "a\nb\r\x1b[2J\x07", "a\\x0ab\\x0d\\x1b[2J\\x07"},
        {"a backslash", "C:\\farm", "C:\\\\farm"},
        {"a NUL inside", std::string("ab\0c", 4), "ab\\x00c"},
        {"readable UTF-8 stays", "Ma\xc3\xafs \xe2\x82\xac", "Ma\xc3\xafs \xe2\x82\xac"},
        {"broken UTF-8 and C1 controls", "\xc3(\xc2\x85\xff", "\\xc3(\\xc2\\x85\\xff"},
        {"exactly the limit", std::string(80, 'x'), std::string(80, 'x')},
        {"one past the limit", std::string(81, 'x'), std::string(80, 'x') + "... (81 bytes)"},
        {"a megabyte", std::string(1 << 20, 'v'), std::string(80, 'v') + "... (1048576 bytes)"},
        {"a character cut by the limit is left out", std::string(79, 'x') + "\xe2\x82\xac",
         std::string(79, 'x') + "... (82 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Debug::Echo(c.value), c.shown) << c.what;
    EXPECT_EQ(Debug::Echo("abcdef", 3), "abc... (6 bytes)");
}

TEST(DebugEchoTest, NamesAskedForFromOutsideAreEchoedTame) {
    const std::string hostile = "\x1b]0;owned\x07\n" + std::string(1 << 20, 'n');
    engine::World world;
    log_lines::Capture log;
    EXPECT_FALSE(world.LoadScene(hostile)); // a script's or the network's scene name
    EXPECT_EQ(world.Instantiate(hostile), nullptr);
    EXPECT_TRUE(log_lines::AllTame(log.lines));
    EXPECT_EQ(log.lines.size(), 2u);
}

} // namespace
