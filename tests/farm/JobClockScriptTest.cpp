// The job scripts run by the game itself: a clock that runs out on a field with a short limit in
// a test data folder, and a won job paying into a saved game; the prefs tool reads the results.
#include <gtest/gtest.h>

#include "tests/support/GameProcess.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs the game as a separate process on a script, then checks both what it printed and what it
// stored. Each test has a temporary folder of its own, made in the constructor and removed in the
// destructor, whose prefs database is shared by the processes that the test starts. RunScript
// plays a script against that database, and Stored afterwards asks the prefs tool for single keys.
// The values compared have therefore passed from one process to another and are not left over in
// memory.
class JobClockScriptTest : public ::testing::Test {
protected:
    JobClockScriptTest() {
        dir = fs::temp_directory_path() /
              ("tf_job_script_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // A process id can come round again, so a folder left by a run that was cut short is
        // cleared before use.
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs = (dir / "prefs.sqlite3").string();
    }
    ~JobClockScriptTest() override { fs::remove_all(dir); }

    // `env` goes in front of the command (a data folder).
    std::string Game(const std::string& args, int& status, const std::string& env = "") {
        const game_process::Result r = game_process::Run(args, dir, env);
        status = r.status;
        return r.all();
    }
    // The stored value as the prefs tool prints it; "(none)" for a key never written.
    std::string Stored(const std::string& key) {
        int status = -1;
        std::string value = Game("prefs --prefs " + prefs + " get " + key, status);
        // Status 1 alone is not enough to mean a missing key; without the message it falls through
        // to the check below and fails with the tool's output.
        if (status == 1 && value.find("no key") != std::string::npos) return "(none)";
        EXPECT_EQ(status, 0) << value;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    std::string RunScript(const std::string& script, const std::string& env = "") {
        int status = -1;
        const std::string out = Game("--headless --scene 1 --prefs " + prefs + " --script " + TF_SOURCE_DIR +
                                         "/scripts/" + script,
                                     status, env);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // Looks for each text anywhere in the output by itself, so the order of the list proves
    // nothing about the order of events.
    static void ExpectLines(const std::string& out, std::initializer_list<const char*> lines) {
        for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }

    fs::path dir;
    std::string prefs;
};

TEST_F(JobClockScriptTest, AClockThatRunsOutLeavesTheFieldAsItWas) {
    // The game's data with Field1 allowing 3 s for each job.
    const fs::path data = dir / "data";
    fs::create_directories(data);
    for (const auto& file : fs::directory_iterator(std::string(TF_SOURCE_DIR) + "/data"))
        if (file.path().extension() == ".json") fs::copy_file(file.path(), data / file.path().filename());
    nlohmann::json farm = nlohmann::json::parse(std::ifstream(data / "farm.json"));
    // The edit below goes by index, so this makes sure that index 0 is the field the script works
    // on.
    ASSERT_EQ(farm["fields"][0]["fieldName"], "Field1");
    farm["fields"][0]["timeForJobs"] = {3, 3, 3, 3};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts and reads it.
    std::ofstream(data / "farm.json") << farm.dump();

    // The clock takes its first second off at the start, so a limit of 3 shows 0:2 first and 0:0
    // last.
    const std::string out = RunScript("job-timeout.tfs", "TF_DATA_DIR=" + data.string());
    ExpectLines(out, {"pref CurrentStatusField1 = fresh", "pref TimeforJobField1 = 3", "job start Field1 plowing 3 s",
                      "TimeLeftText active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"0:2\"", "text=\"0:0\"",
                      "GameOverPanel active=1", "THE FIELD NEEDED TO BE PLOWED AGAIN PROPERLY AND QUICKLY",
                      "pref TimerStarts = 0", "pref LvlFailedAdCallDB = 1"});
    EXPECT_EQ(Stored("CurrentStatusField1"), "fresh");
    EXPECT_EQ(Stored("TimerStarts"), "0");
    EXPECT_EQ(Stored("TotalXP"), "(none)");
}

TEST_F(JobClockScriptTest, AWonJobRaisesTheSilverCoinsAndExperience) {
    int status = -1;
    for (const char* kv : {"TotalSCCoins int 500", "TotalTotalSCCoins int 800", "TotalXP int 40"})
        ASSERT_EQ((Game("prefs --prefs " + prefs + " set " + kv, status), status), 0) << kv;

    const std::string out = RunScript("job-win.tfs");
    ExpectLines(out, {"pref TotalSCCoins = 500", "pref SCForTask = 99", "job done Field1 soiled",
                      "GameWinPanel active=1", "SCText active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"99\"",
                      "CONGRATULATIONS YOU SUCCESSFULLY SOILED THE FIELD", "THE FIELD IS NOW READY TO BE SEEDED",
                      "pref LvlCompleteAdCallDB = 1"});
    // Both coin totals rise by the same 99, from 500 to 599 and from 800 to 899; experience goes
    // from 40 to 57.
    EXPECT_EQ(Stored("TotalSCCoins"), "599");
    EXPECT_EQ(Stored("TotalTotalSCCoins"), "899");
    EXPECT_EQ(Stored("TotalXP"), "57");
    EXPECT_EQ(Stored("CurrentStatusField1"), "soiled");
    EXPECT_EQ(Stored("TotalCash"), "(none)");
}

} // namespace
