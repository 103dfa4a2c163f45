// The farm's automation script, run by the game itself as a player's session would be.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Game(const std::string& args, int& status) {
    const fs::path out = fs::temp_directory_path() / ("tf_farm_script_" + std::to_string(::getpid()));
    const std::string cmd = std::string(TF_BIN_DIR) + "/tractorfarm " + args + " >" + out.string() + " 2>&1 </dev/null";
    const int raw = std::system(cmd.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(out);
    return ss.str();
}

TEST(FarmScript, MenuFarmPauseHomeWritesTheFlagsAndKeys) {
    const fs::path prefs = fs::temp_directory_path() / ("tf_farm_script_" + std::to_string(::getpid()) + ".sqlite3");
    int status = -1;
    const std::string out = Game("--headless --prefs " + prefs.string() + " --script " + TF_SOURCE_DIR +
                                    "/scripts/farm_smoke.tfs",
                                status);
    ASSERT_EQ(status, 0) << out;
    for (const char* line : {"GameManager active=1", "pref PauseAdCallDB = 1", "PausePanel active=1",
                             "ok press PauseHomeButton", "PlayButton active=1", "pref TimerStarts = 0",
                             "pref LastPos = 1"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    const std::string listed = Game("prefs --prefs " + prefs.string() + " list", status);
    EXPECT_EQ(status, 0) << listed;
    for (const char* key : {"TimerStarts\tint\t0", "LastPos\tfloat\t1", "LastXPos\t", "PauseAdCallDB\tint\t0",
                            "RewardWacthed\tint\t0"})
        EXPECT_NE(listed.find(key), std::string::npos) << key << "\n" << listed;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
}

} // namespace
