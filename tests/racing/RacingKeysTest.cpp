// The kit's stored keys as saved games rely on them: exact texts, composites without separator,
// and the list the version reset deletes.
#include <algorithm>

#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

TEST(RacingKeys, TextsAndTheResetListAreExact) {
    ResetProcess();
    EXPECT_EQ(keys::CarUnlocked(3).text, "Car Unlocked3");
    EXPECT_EQ(keys::RaceLaps(2).text, "Race 2 Laps");
    EXPECT_EQ(keys::RaceLock("Desert Dash").text, "RaceLockDesert Dash");
    EXPECT_EQ(keys::BestTime(1).text, "Best Time1");
    EXPECT_FLOAT_EQ(keys::BestTime(1).Get(), 9999.99f);
    EXPECT_FLOAT_EQ(keys::AlphaGlass(0).Get(), 0.5f);
    EXPECT_FLOAT_EQ(keys::RedGlow(0).Get(), 0.f);
    EXPECT_FLOAT_EQ(keys::Red(0).Get(), 1.f);
    EXPECT_EQ(keys::Audio.Get(), "ON");

    const std::vector<std::string> all = keys::AllKeyTexts(2, {"Alpha", "Beta"});
    // 13 single keys, 22 per car (6 ints, 16 colours), 4 per race.
    EXPECT_EQ(all.size(), 13u + 2 * 22 + 2 * 4);
    for (const char* k : {"CURRENTVERSION", "Currency", "Vehicle Number", "Car Unlocked1", "CarSteerSensitivityLevel1",
                          "AlphaGlass1", "GreenRim0", "Race Number", "Race 1 Laps", "Race Reward3", "RaceLockBeta",
                          "RaceName1", "Best Time0", "AutoUnlockNextRace", "Game Mode", "Audio", "Quality",
                          "NumberOfRaces", "HOSTDROP"})
        EXPECT_NE(std::find(all.begin(), all.end(), k), all.end()) << k;
    std::vector<std::string> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each key once";
}

} // namespace
} // namespace racing::testing
