// The farm's automation script, run by the game itself as a player's session would be.
#include <gtest/gtest.h>

#include "tests/support/GameProcess.h"
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the game as a separate process with the given arguments, hands its exit status back through
// `status` and returns all it printed. The scratch folder is a function-local static, so it is
// made on the first call and shared by each later run in this test process.
std::string Game(const std::string& args, int& status) {
    static const fs::path scratch = game_process::ScratchFolder("farm_script");
    const game_process::Result r = game_process::Run(args, scratch);
    status = r.status;
    return r.all();
}

TEST(FarmScript, MenuFarmPauseHomeWritesTheFlagsAndKeys) {
    // The process id in the name keeps test processes that run at the same time off each other's
    // database.
    const fs::path prefs = fs::temp_directory_path() / ("tf_farm_script_" + std::to_string(::getpid()) + ".sqlite3");
    int status = -1;
    const std::string out = Game("--headless --prefs " + prefs.string() + " --script " + TF_SOURCE_DIR +
                                    "/scripts/farm_smoke.tfs",
                                status);
    ASSERT_EQ(status, 0) << out;
    // Each text is searched for in the whole output on its own, so the order in which the lines
    // were printed is not checked.
    for (const char* line : {"GameManager active=1", "pref PauseAdCallDB = 1", "PausePanel active=1",
                             "ok press PauseHomeButton", "NewGameButton active=1", "pref TimerStarts = 0",
                             "pref LastPos = 1"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    // A second process reads the same file, which shows the values reached the disk. The script
    // run printed PauseAdCallDB as 1, but 0 is expected here, so the flag has to be cleared again
    // before that run ends.
    const std::string listed = Game("prefs --prefs " + prefs.string() + " list", status);
    EXPECT_EQ(status, 0) << listed;
    for (const char* key : {"TimerStarts\tint\t0", "LastPos\tfloat\t1", "LastXPos\t", "PauseAdCallDB\tint\t0",
                            "RewardWacthed\tint\t0"})
        EXPECT_NE(listed.find(key), std::string::npos) << key << "\n" << listed;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
}

struct Pose {
    float x, y, z, yaw;
};

// Every "print Tractor0" line of a run, in order.
std::vector<Pose> TractorPoses(const std::string& out) {
    std::vector<Pose> poses;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        Pose p{};
        float rx = 0, rz = 0;
        // sscanf returns how many values it filled in, so only a line with all six numbers counts
        // as a pose; rx and rz are read just to reach yaw and complete the count.
        if (std::sscanf(line.c_str(), "Tractor0 active=1 pos=(%f, %f, %f) rot=(%f, %f, %f)", &p.x, &p.y, &p.z, &rx,
                        &p.yaw, &rz) == 6)
            poses.push_back(p);
    }
    return poses;
}

TEST(FarmScript, TheChosenTractorDrivesTurnsAndBrakesOnItsWheels) {
    const fs::path prefs = fs::temp_directory_path() / ("tf_farm_drive_" + std::to_string(::getpid()) + ".sqlite3");
    int status = -1;
    const std::string out = Game("--headless --prefs " + prefs.string() + " --script " + TF_SOURCE_DIR +
                                    "/scripts/farm_drive.tfs",
                                status);
    // Removed before the first assertion, so a failed run leaves no database behind.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
    ASSERT_EQ(status, 0) << out;
    const std::vector<Pose> p = TractorPoses(out);
    // The checks below index poses 0 to 4, so any other count must end the test here.
    ASSERT_EQ(p.size(), 5u) << out;
    auto travelled = [&](size_t a, size_t b) { return std::hypot(p[b].x - p[a].x, p[b].z - p[a].z); };
    // The remainder brings the difference into -180 to 180 degrees: from 350 to 10 is -340, which
    // becomes 20, not 340.
    auto turned = [&](size_t a, size_t b) { return std::fabs(std::remainder(p[b].yaw - p[a].yaw, 360.f)); };
    // Three seconds of throttle: well under way, capped near the 15 km/h top speed, on the ground.
    EXPECT_GT(travelled(0, 1), 6.f) << out;
    // 15 km/h is about 4.17 m/s, so three seconds give at most about 12.5 m.
    EXPECT_LT(travelled(0, 1), 13.f) << out;
    EXPECT_LT(turned(0, 1), 5.f) << out;
    EXPECT_NEAR(p[1].y, 0.f, 0.3f) << out;
    // Steering right turns it clockwise seen from above.
    EXPECT_GT(std::remainder(p[2].yaw - p[1].yaw, 360.f), 30.f) << out;
    // The brake stops it within two seconds, and it stays stopped.
    EXPECT_LT(travelled(2, 3), 4.f) << out;
    EXPECT_LT(travelled(3, 4), 0.05f) << out;
}

} // namespace

namespace {

// The printed colour is each byte divided by 255: A1 is 161, giving 0.6314, 74 is 116, giving
// 0.4549, and 4C is 76, giving 0.298. MiniMap has to appear both active and inactive during the
// run.
TEST(FarmScript, TheMapOpensCentredColoursAFieldAndMarksADestination) {
    const fs::path prefs = fs::temp_directory_path() / ("tf_farm_map_" + std::to_string(::getpid()) + ".sqlite3");
    int status = -1;
    const std::string out = Game("--headless --prefs " + prefs.string() + " --script " + TF_SOURCE_DIR +
                                     "/scripts/farm_map.tfs",
                                 status);
    ASSERT_EQ(status, 0) << out;
    // The tractor at the farm's middle: no offset. Field1 is soiled: the ploughed colour (#A1744C).
    for (const char* line : {"MapController active=1 pos=(0, 0, 0) rot=(0, 0, 0) open=1", "offset=(0, 0) zoom=1",
                             "Field1Button active=1", "imageColor=(0.6314, 0.4549, 0.298, 1)", "MiniMap active=1",
                             "MiniMap active=0", "Screen width=1280 height=720 fullscreen=1"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
}

} // namespace
