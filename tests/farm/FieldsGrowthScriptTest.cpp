// The fields' automation script, run by the game itself: a seeded field is ready for spraying once
// fifty minutes have passed on the wall clock, as the prefs tool then reads from the store.
#include <gtest/gtest.h>

#include "tests/support/GameProcess.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Game(const std::string& args, int& status) {
    static const fs::path scratch = game_process::ScratchFolder("fields_script");
    const game_process::Result r = game_process::Run(args, scratch);
    status = r.status;
    return r.all();
}

TEST(FieldsGrowthScript, ASeededFieldIsReadyForSprayingFiftyMinutesLater) {
    const fs::path prefs = fs::temp_directory_path() / ("tf_fields_script_" + std::to_string(::getpid()) + ".sqlite3");
    int status = -1;
    const std::string out = Game("--headless --prefs " + prefs.string() + " --scene 1 --now \"2025-06-01 10:00:00\" --script " +
                                    TF_SOURCE_DIR + "/scripts/fields-growth.tfs",
                                status);
    ASSERT_EQ(status, 0) << out;
    // Still growing right after the fifty minutes passed: the first check only stores the size.
    for (const char* line : {"pref CurrentStatusField7 = soiled", "pref ScaleField7 = 0.100000001",
                             "clock 2025-06-01 10:50:", "pref ScaleField7 = 0.700000048",
                             "pref CurrentStatusField7 = canstartspraying"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    const std::string stored = Game("prefs --prefs " + prefs.string() + " get CurrentStatusField7", status);
    EXPECT_EQ(status, 0) << stored;
    EXPECT_EQ(stored, "canstartspraying\n");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix);
}

} // namespace
