// Services: calendar time text, the frame-driven wall clock, seeded random numbers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

TEST(DateTimeTest, TextRoundTripsToTheSecond) {
    const DateTime times[] = {
        {2024, 2, 29, 23, 59, 59}, {1970, 1, 1, 0, 0, 0}, {1969, 12, 31, 23, 59, 59},
        {2000, 1, 1, 12, 0, 0},    {1999, 12, 31, 0, 0, 1}, {2100, 3, 1, 6, 7, 8},
    };
    // Each time goes through two separate paths, text and back and seconds and back. The list has
    // a leap day, times on both sides of the start of 1970, and 2100, which is not a leap year.
    for (const DateTime& t : times) {
        std::string text = t.ToString();
        SCOPED_TRACE(text);
        auto back = DateTime::Parse(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->ToString(), text);
        EXPECT_EQ(DateTime::FromSeconds(t.ToSeconds()).ToString(), text);
    }
    EXPECT_EQ(DateTime({2024, 2, 29, 23, 59, 59}).ToString(), "2024-02-29 23:59:59");
    EXPECT_EQ(DateTime({1970, 1, 1, 0, 0, 0}).ToSeconds(), 0);
    // Times before 1970 need rounding down, not toward zero: -1 is day -1 at second 86399, while
    // -1 / 86400 in C++ gives day 0.
    EXPECT_EQ(DateTime({1969, 12, 31, 23, 59, 59}).ToSeconds(), -1);
    EXPECT_EQ(DateTime({2023, 12, 31, 23, 59, 30}).AddSeconds(45).ToString(), "2024-01-01 00:00:15");
    EXPECT_EQ(DateTime({2024, 3, 1, 0, 0, 0}).AddSeconds(-1).ToString(), "2024-02-29 23:59:59");
}

TEST(DateTimeTest, ParseRejectsAnythingButAValidTimestamp) {
    const char* bad[] = {
        "",
        "garbage",
        "2024-02-30 00:00:00", // no such day
        "2023-02-29 00:00:00", // not a leap year
        "1900-02-29 00:00:00",
        "2024-04-31 10:00:00",
        "2024-13-01 00:00:00",
        "2024-00-10 00:00:00",
        "2024-01-00 00:00:00",
        "2024-01-01 24:00:00",
        "2024-01-01 23:60:00",
        "2024-01-01 23:59:60",
        "2024-01-01T00:00:00",
        "2024-01-01 00:00:00 ",
        " 2024-01-01 00:00:00",
        "2024-1-01 00:00:00",
        "+024-01-01 00:00:00",
        "2024/01/01 00:00:00",
        "2024-01-01 00:00",
    };
    // The quotes around the text make leading and trailing spaces visible in a failure.
    for (const char* text : bad) EXPECT_FALSE(DateTime::Parse(text).has_value()) << '"' << text << '"';
    // 2000 is divisible by 400 and so has the leap day that 1900 lacks.
    EXPECT_TRUE(DateTime::Parse("2000-02-29 00:00:00").has_value());
}

using WallClockTest = WorldTest;

TEST_F(WallClockTest, SteppedClockMovesWithUnscaledFrameTime) {
    world.services.clock = std::make_unique<SteppedWallClock>(DateTime{2024, 6, 1, 23, 59, 58});
    Time::SetTimeScale(0.f); // a paused game still lives on the real calendar
    // Fifty frames make one second. 0.02f is slightly below 0.02, so the exact sum falls just
    // short of it, and the clock has to absorb that to show the next second.
    world.StepFrames(50, 0.02f);
    EXPECT_EQ(world.services.clock->Now().ToString(), "2024-06-01 23:59:59");
    world.StepFrames(60, 1.f / 60);
    EXPECT_EQ(world.services.clock->Now().ToString(), "2024-06-02 00:00:00");

    // The service is held as the base clock type; the cast is valid because this test installed a
    // SteppedWallClock above.
    auto& stepped = static_cast<SteppedWallClock&>(*world.services.clock);
    stepped.Set({2030, 1, 1, 0, 0, 0});
    stepped.Advance(3600.5);
    EXPECT_EQ(stepped.Now().ToString(), "2030-01-01 01:00:00");

    world.services.clock.reset(); // no clock at all: frames still run
    world.Step(0.02f);
    EXPECT_EQ(Time::frameCount(), 111u);
}

// A clock moved by hand however far stays a calendar time (years 1 to 9999), without overflowing.
TEST(WallClockLimitsTest, AClockMovedAnyDistanceStaysInTheCalendar) {
    const struct {
        // Seconds to move, starting from 2024-06-01. 1e10 is 115740 days and 64000 seconds, hence
        // the time of day 17:46:40; -9.3e18 lies just outside the signed 64-bit range, so it can't
        // be turned into such an integer before it is limited.
        double by;
        const char* stepped; // what the stepped clock then reads
    } cases[] = {
        {-1e300, "0001-01-01 00:00:00"},
        {1e300, "9999-12-31 23:59:59"},
        {-9.3e18, "0001-01-01 00:00:00"},
        {1e10, "2341-04-21 17:46:40"},
        {std::numeric_limits<double>::infinity(), "2024-06-01 00:00:00"}, // not a distance: ignored
        {std::numeric_limits<double>::quiet_NaN(), "2024-06-01 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        SteppedWallClock stepped(DateTime{2024, 6, 1, 0, 0, 0});
        stepped.Advance(c.by);
        EXPECT_EQ(stepped.Now().ToString(), c.stepped);
        stepped.Advance(c.by); // and once more from there
        // Reads the real time, so just the year's range can be checked.
        SystemWallClock system;
        system.Advance(c.by);
        system.Advance(c.by);
        const DateTime now = system.Now();
        EXPECT_TRUE(now.year >= 1 && now.year <= 9999) << now.ToString();
    }
    EXPECT_EQ(DateTime::FromSeconds(std::numeric_limits<std::int64_t>::min()).ToString(), "0001-01-01 00:00:00");
    const DateTime june{2024, 6, 1, 0, 0, 0};
    EXPECT_EQ(june.AddSeconds(std::numeric_limits<std::int64_t>::max()).ToString(), "9999-12-31 23:59:59");
}

TEST(RandomSourceTest, SeededSourcesRepeatAndRangesHoldTheirBounds) {
    RandomSource a(42), b(42), c(43);
    std::vector<int> fromA, fromB, fromC;
    for (int i = 0; i < 50; ++i) {
        fromA.push_back(a.Range(0, 1000));
        fromB.push_back(b.Range(0, 1000));
        fromC.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // Both have made 50 draws by now; a new seed has to restart the sequence regardless of them.
    a.Seed(7);
    b.Seed(7);
    EXPECT_EQ(a.value(), b.value());

    // 2000 draws over five values make a missing one practically impossible, and seed 7 was set
    // just above, so the draws repeat from run to run.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = a.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3); // max is exclusive for integers
        seen.insert(v);
        float f = a.Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        float u = a.value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(a.Range(5, 5), 5);
    // An empty or reversed integer range gives its first bound instead of failing.
    EXPECT_EQ(a.Range(5, 3), 5);
    EXPECT_EQ(a.Range(2.f, 2.f), 2.f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // std::pair is spelled out once; the other braces take their type from it. Bounds that are
    // NaN, infinite or reversed must still give a finite number.
    for (auto [lo, hi] : {std::pair{0.f, nan}, {nan, 1.f}, {-inf, inf}, {0.f, inf}, {3.f, 1.f}}) {
        float v = a.Range(lo, hi);
        EXPECT_TRUE(std::isfinite(v)) << lo << ".." << hi;
    }
}

} // namespace
} // namespace enginetest
