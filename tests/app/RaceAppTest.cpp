// A race through the real binary from an empty store: launched from the garage with 2 laps and 4
// racers, the player's car driven by the computer driver, it runs to the finish and pays out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// The field order matters: Racers fills this with a brace list in the order lap, standing,
// finished, time, which is not the order of the printed line.
struct Result {
    int lap = 0, standing = 0;
    bool finished = false;
    double time = 0;
};

// The racers as the last print of the race manager shows them.
std::vector<Result> Racers(const std::string& out) {
    // The script prints the manager before and after the race, so the search runs from the end to
    // get the final state. Without such a line the list stays empty and the caller's size check
    // fails.
    const size_t at = out.rfind("Race Scene Manager active=");
    std::vector<Result> r;
    if (at == std::string::npos) return r;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    // The place is matched but not captured, so group 2 is finished and group 3 standing. For
    // example, [0 Car lap=2 place=1 finished=1 standing=3 time=81.5] gives lap 2, standing 3,
    // finished, 81.5. A racer whose name holds a space would not match and would be missing from
    // the count.
    const std::regex one(R"(\[\d+ \S+ lap=(\d+) place=\d+ finished=(\d) standing=(\d+) time=([\d.]+)\])");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), one); it != std::sregex_iterator(); ++it)
        r.push_back({std::stoi((*it)[1]), std::stoi((*it)[3]), (*it)[2] == "1", std::stod((*it)[4])});
    return r;
}

TEST(RaceApp, ARaceFromTheGarageRunsToTheFinishAndPaysThePlace) {
    const fs::path dir = game_process::ScratchFolder("race_app");
    const std::string prefs = "--prefs " + (dir / "prefs.sqlite3").string();
    // Autodrive is switched on before the race is launched, and the manager is printed again only
    // after the wait for the finish.
    std::ofstream(dir / "race.tfs") << R"(frames 3
race autodrive on
press "Play Button"
press "Option Race"
press "Laps Down"
print lapText
print numberOfRacersText
press "Select Race Button"
wait 1
print "Race Scene Manager"
race finished 300
print "Race Scene Manager"
print raceCompleteWindow
print finalStanding
print rewardText
print nextLevelButton
quit
)";
    const auto run = game_process::Run("--headless " + prefs + " --scene Garage --script " + (dir / "race.tfs").string(), dir);
    ASSERT_EQ(run.status, 0) << run.all();
    EXPECT_NE(run.out.find("text=\"Laps\\n2\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text=\"Racers\\n4\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("raceCompleteWindow active=1"), std::string::npos) << run.out;
    const std::vector<Result> racers = Racers(run.out);
    ASSERT_EQ(racers.size(), 4u) << run.out;
    // Starts far above a real race time, so the first racer replaces it. The fastest time must be
    // complete before the next loop compares against it.
    double winner = 1e9;
    for (const Result& r : racers) {
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.lap, 2);
        winner = std::min(winner, r.time);
    }
    for (const Result& r : racers) EXPECT_LE(r.time, 2 * winner) << run.out;
    // The first racer printed is taken as the player; the reward, money and best time checks below
    // rest on that.
    const int place = racers[0].standing;
    // These must stop the test, since place - 1 indexes an array of three rewards and a fourth
    // place would read past its end.
    ASSERT_GE(place, 1);
    ASSERT_LE(place, 3) << "the computer-driven player makes the podium on the first circuit\n" << run.out;

    const auto list = game_process::Run("prefs " + prefs + " list", dir);
    ASSERT_EQ(list.status, 0) << list.all();
    const auto keys = game_process::ListedKeys(list.out);
    // City Circuit's prizes 60, 35, 15 per lap and racer: × 2 laps × 4 racers.
    const int reward[3] = {480, 280, 120};
    // The store began empty, so the prize is added to the starting 15,000: second place gives
    // 15,280.
    EXPECT_EQ(keys.at("Currency"), std::to_string(15000 + reward[place - 1]));
    EXPECT_NE(run.out.find("rewardText active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"Reward: $" + std::to_string(reward[place - 1]) + "\""),
              std::string::npos) << run.out;
    // Stops here if the key is missing, because at() below would throw.
    ASSERT_TRUE(keys.count("Best Time0")) << list.out;
    // Both times were read back from text, so a small rounding difference is allowed.
    EXPECT_NEAR(std::stod(keys.at("Best Time0")), racers[0].time, 0.01);
    // The podium place opens the next race without a purchase, and the stored race number already
    // points to it.
    EXPECT_EQ(keys.at("RaceLockDesert Dash"), "UNLOCKED");
    EXPECT_EQ(keys.at("Race Number"), "1");
    EXPECT_NE(run.out.find("nextLevelButton active=1"), std::string::npos) << run.out;
    fs::remove_all(dir);
}

} // namespace
