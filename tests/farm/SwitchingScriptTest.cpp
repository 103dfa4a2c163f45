// Saved places and switching played by the game itself: the store on disk, the game quit and
// started again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// Plays scripts in the headless game, reads the places it prints out of the text and compares
// them. The fixture gives each test one scratch folder, and its runs share the preference store in
// it, so a second run starts from what the first one saved. The tests pick places by index, so
// they depend on how many times a script prints each object and in what order.
struct Place {
    float x = 0, y = 0, z = 0, yaw = 0;
};

// Every "print NAME" line of a run, in order.
std::vector<Place> Places(const std::string& out, const std::string& name) {
    std::vector<Place> places;
    std::istringstream lines(out);
    const std::string format = name + " active=1 pos=(%f, %f, %f) rot=(%f, %f, %f)";
    for (std::string line; std::getline(lines, line);) {
        Place p;
        float rx = 0, rz = 0;
        // All six numbers have to be read, so a line about another object, or one printed with
        // active=0, is skipped and no half-filled place gets in.
        if (std::sscanf(line.c_str(), format.c_str(), &p.x, &p.y, &p.z, &rx, &p.yaw, &rz) == 6) places.push_back(p);
    }
    return places;
}

float Apart(const Place& a, const Place& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class SwitchingScript : public ::testing::Test {
protected:
    std::string Game(const std::string& script, const std::string& scene = "--scene Farm") {
        const game_process::Result r = game_process::Run(
            "--headless --prefs " + (scratch / "prefs.sqlite3").string() + " " + scene + " --script " + TF_SOURCE_DIR +
                "/scripts/" + script,
            scratch);
        EXPECT_EQ(r.status, 0) << r.all();
        return r.all();
    }
    ~SwitchingScript() override { fs::remove_all(scratch); }
    fs::path scratch = game_process::ScratchFolder("switching_script");
};

TEST_F(SwitchingScript, TheTractorIsWhereItWasLeftWhenTheGameStartsAgain) {
    const std::string first = Game("farm_keep_place.tfs", "");
    const std::vector<Place> driven = Places(first, "Tractor0");
    ASSERT_EQ(driven.size(), 3u) << first;
    ASSERT_GT(Apart(driven[0], driven[2]), 8.f) << "it drove away from its start\n" << first;

    const std::string again = Game("farm_place_again.tfs");
    const std::vector<Place> found = Places(again, "Tractor0");
    ASSERT_EQ(found.size(), 1u) << again;
    EXPECT_LT(Apart(found[0], driven[2]), 0.2f) << again;
    // The remainder keeps the turn past 360 from counting: 0.3 against 359.8 differs by -359.5,
    // which becomes 0.5.
    EXPECT_NEAR(std::remainder(found[0].yaw - driven[2].yaw, 360.f), 0, 1.f) << again;
}

TEST_F(SwitchingScript, ThePloughIsStillHitchedAfterADriveInTheHarvester) {
    const std::string out = Game("farm_switch_back.tfs", "");
    for (const char* line : {"pref MachineAttached = 1", "pref SwitchToHarvi = 1", "pref SwitchToHarvi = 0",
                             "DetachButton active=1"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    const std::vector<Place> tractor = Places(out, "Tractor0"), plough = Places(out, "Plough");
    const std::vector<Place> harvester = Places(out, "Harvestor");
    ASSERT_EQ(tractor.size(), 2u) << out;
    ASSERT_EQ(plough.size(), 3u) << out;
    ASSERT_EQ(harvester.size(), 1u) << out;
    EXPECT_LT(Apart(plough[0], plough[1]), 0.05f) << "left standing while the harvester drove";
    // Towed along behind the tractor afterwards.
    EXPECT_GT(Apart(tractor[0], tractor[1]), 5.f) << out;
    // The plough has one more print than the tractor, from before the harvester's drive, so
    // tractor[0] pairs with plough[1] and tractor[1] with plough[2]. An unchanged gap means the
    // plough was towed along.
    EXPECT_NEAR(Apart(tractor[1], plough[2]), Apart(tractor[0], plough[1]), 0.3f) << out;
}

} // namespace
