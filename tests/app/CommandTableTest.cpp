// The runner's command table: owned by whoever builds it, arguments parsed once at load into what
// the action keeps, and a parse that refuses or throws names the line.
#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "platform/engine/Engine.h"

namespace app {
namespace {

// `count N` adds N to a total each time it runs; it counts its parses too.
struct Counter {
    int parses = 0;
    int total = 0;
    void AddTo(CommandTable& table) {
        table.Add("count", 1, 1, [this](const ScriptArgs& a, std::string& why) -> ScriptAction {
            ++parses;
            double n = 0;
            if (!NumberArg(a[0], n, why)) return {};
            if (n < 0) throw std::runtime_error("count wants a number at least 0");
            return [this, step = static_cast<int>(n)](ScriptContext&, std::string&) {
                total += step;
                return true;
            };
        });
    }
};

TEST(CommandTableTest, ArgumentsAreParsedOnceAtLoadAndTablesStayApart) {
    CommandTable withCount, plain;
    Counter counter;
    counter.AddTo(withCount);
    RegisterCoreCommands(plain);

    std::string error;
    auto script = ScriptRunner::FromText("t.tfs", "count 2\ncount 3\n", withCount, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(counter.parses, 2);
    EXPECT_EQ(counter.total, 0) << "nothing runs at load";

    engine::World world;
    ScriptHost host;
    EXPECT_EQ(script->BeforeFrame(world, host), ScriptRunner::Status::Finished);
    EXPECT_EQ(counter.total, 5);
    EXPECT_EQ(counter.parses, 2) << "running does not parse again";

    EXPECT_FALSE(ScriptRunner::FromText("t.tfs", "count 1\n", plain, error));
    EXPECT_EQ(error, "t.tfs:1: unknown command \"count\"");
}

TEST(CommandTableTest, ARefusedOrThrowingParseNamesTheLine) {
    CommandTable table;
    Counter counter;
    counter.AddTo(table);
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"count x\n", "t.tfs:1: \"x\" is not a number"},
        {"\ncount -1\n", "t.tfs:2: count wants a number at least 0"},
        {"count\n", "t.tfs:1: count takes 1 argument(s), got 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptRunner::FromText("t.tfs", c.text, table, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
} // namespace app
