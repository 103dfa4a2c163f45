// The start of a real race: the clock at the top counts the countdown down toward zero beside the
// big "3", "2", "1", then counts the race up from zero under "GO!"; the two never disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GarageTestWorld.h"
#include "racing/race/Mako_SceneManager.h"
#include "racing/race/RaceDashboard.h"

namespace racing::testing {
namespace {

// Seconds a clock text shows ("00:02.201" -> 2.201).
double Seconds(const std::string& clock) {
    int m = 0, s = 0, ms = 0;
    if (std::sscanf(clock.c_str(), "%d:%d.%d", &m, &s, &ms) != 3) return -1;
    return m * 60 + s + ms / 1000.0;
}

TEST_F(GarageTest, TheClockCountsTheCountdownDownThenTheRaceUpBesideTheBigNumber) {
    keys::CURRENTVERSION.Set("1.04");
    Open();
    ASSERT_TRUE(world.LoadScene("0City Circuit"));
    world.Step(0.02f);
    auto* manager = world.FindObjectOfType<Mako_SceneManager>();
    auto* dash = world.FindObjectOfType<RaceDashboard>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(dash, nullptr);
    ASSERT_NE(manager->managerReference.timerText.get(), nullptr);
    ASSERT_NE(dash->countdownText.get(), nullptr);
    const float ready = manager->readyTime;
    ASSERT_GT(ready, 1.f);

    std::string lastBig;
    double lastClock = 1e9;
    bool counting = false, sawGo = false;
    int bigShown = 0;
    for (int frame = 0; frame < 300; ++frame) { // 5 s at 60 frames a second
        const bool started = manager->gameStarted; // set up before this frame: its clock has ticked
        world.Step(1 / 60.f);
        if (!started) continue;
        const std::string big = dash->countdownText->text;
        const double clock = Seconds(manager->managerReference.timerText->text);
        SCOPED_TRACE(big + " / " + manager->managerReference.timerText->text);
        ASSERT_GE(clock, 0.0) << "a clock text, never negative";
        if (manager->countDown) {
            // The countdown: the clock falls toward zero and the big number is its whole seconds, rounded up.
            EXPECT_LE(clock, ready + 1e-3);
            EXPECT_LE(clock, lastClock);
            const int n = std::atoi(big.c_str());
            EXPECT_TRUE(n >= 1 && clock <= n && clock > n - 1 - 1e-3) << "the big number and the clock agree (to the clock's millisecond)";
            if (big != lastBig) ++bigShown;
        } else {
            // The race: the clock climbs from zero; "GO!" for the first second, then no big text.
            if (counting) EXPECT_GT(clock, lastClock);
            else EXPECT_LT(clock, 0.05) << "the race clock starts from zero";
            counting = true;
            if (clock < dash->goShownFor - 0.02) {
                EXPECT_EQ(big, "GO!");
                sawGo = true;
            }
            if (clock > dash->goShownFor + 0.02) EXPECT_EQ(big, "");
        }
        lastBig = big;
        lastClock = clock;
    }
    EXPECT_EQ(bigShown, static_cast<int>(std::ceil(ready))) << "3, 2, 1";
    EXPECT_TRUE(counting);
    EXPECT_TRUE(sawGo);
    EXPECT_GT(lastClock, 1.0);
}

} // namespace
} // namespace racing::testing
