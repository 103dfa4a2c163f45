// The racing kit through the real binary: a first garage visit played by a script from an empty
// store leaves exactly the kit's keys it implies, and the farm's saved game as it was.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// Several processes share one preference store through the same --prefs path: two commands seed
// farm keys, a headless game plays the script, and a last command lists what was saved.
TEST(GarageApp, AFirstVisitPaintsUpgradesBuysAndLaunchesARace) {
    const fs::path dir = game_process::ScratchFolder("garage_app");
    const std::string prefs = "--prefs " + (dir / "prefs.sqlite3").string();
    ASSERT_EQ(game_process::Run("prefs " + prefs + " set TotalCash int 77", dir).status, 0);
    ASSERT_EQ(game_process::Run("prefs " + prefs + " set CropInSeeder text corn", dir).status, 0);
    // The order of presses decides the results. Paint and upgrade come before nextCarButton, so
    // their keys end in 0, while the purchase after it is stored under 1. The money is printed
    // between buying the car and unlocking the race.
    std::ofstream(dir / "garage.tfs") << R"(frames 3
press "Play Button"
press "Option Paint"
slider redSlider 0.25
slider greenSlider 0.5
slider blueSlider 0.75
frames 1
press "paintWindow Buy"
press "paintConfirmWindow Yes"
print Body
press "Option Upgrades"
press upgradeTopSpeedButton
press "upgradesConfirmWindow Yes"
press "Upgrades Close"
press nextCarButton
press buyCarButton
press "carConfirmWindow Yes"
print currencyText
press "Option Race"
press "Next Race"
press unlockRaceButton
press "unlockRaceConfirmWindow Yes"
press "Laps Down"
print lapText
press "Select Race Button"
frames 3
print "Race Title"
wait 1
print "Race Scene Manager"
quit
)";
    const auto run = game_process::Run("--headless " + prefs + " --scene Garage --script " + (dir / "garage.tfs").string(), dir);
    ASSERT_EQ(run.status, 0) << run.all();
    EXPECT_NE(run.out.find("Body active=1"), std::string::npos);
    EXPECT_NE(run.out.find("color=(0.25, 0.5, 0.75, 1)"), std::string::npos) << run.out;
    // 15,000 - 500 - 1,200 - 8,000 = 5,300, before the race takes another 5,000.
    EXPECT_NE(run.out.find("currencyText active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"5,300\""), std::string::npos) << run.out;
    // The doubled backslash matches a backslash and an n in the output, where the label's line
    // break is printed escaped.
    EXPECT_NE(run.out.find("text=\"Laps\\n2\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Race Title active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"Desert Dash\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("playerCar=\"Racing Car 1\""), std::string::npos) << "the bought car is on the grid\n" << run.out;

    // Listed by a new process once the game has ended, so only what reached the store counts.
    const auto list = game_process::Run("prefs " + prefs + " list", dir);
    ASSERT_EQ(list.status, 0) << list.all();
    // 15,000 - 500 paint - 1,200 top speed - 8,000 car - 5,000 race = 300; prizes 90, 50, 25 × 2 laps × 4 racers.
    const std::map<std::string, std::string> expected = {
        {"TotalCash", "77"}, {"CropInSeeder", "corn"},
        {"CURRENTVERSION", "1.04"}, {"AutoUnlockNextRace", "TRUE"}, {"NumberOfRaces", "4"},
        {"RaceName1", "Desert Dash"}, {"RaceName2", "Harbour Loop"}, {"RaceName3", "Mountain Pass"}, {"Audio", "ON"},
        {"Red0", "0.25"}, {"Green0", "0.5"}, {"Blue0", "0.75"}, {"CarTopSpeedLevel0", "1"},
        {"Car Unlocked1", "1"}, {"Vehicle Number", "1"}, {"Currency", "300"},
        {"RaceLockDesert Dash", "UNLOCKED"}, {"Race 1 Laps", "2"}, {"Game Mode", "SINGLE PLAYER"},
        {"Race Number", "1"}, {"Race Reward1", "720"}, {"Race Reward2", "400"}, {"Race Reward3", "200"}};
    // Whole maps are compared, so an extra key fails as surely as a missing or changed one, and
    // the two farm keys must come back as seeded.
    EXPECT_EQ(game_process::ListedKeys(list.out), expected) << list.out;
    // A failed ASSERT returns before this and leaves the folder behind for a look.
    fs::remove_all(dir);
}

} // namespace
