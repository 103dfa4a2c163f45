// The executable as a user and CI drive it: arguments, the prefs tool and automation scripts.
#include <gtest/gtest.h>

#include "tests/support/GameProcess.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using game_process::Result;

// Runs the real binary as a child process and judges it by exit status, standard output and
// standard error. The runs of one test share state only through files in its own directory, so a
// value set by one call is read back from disk by the next. Test name and process id in the
// directory name keep parallel runs apart.
class AppTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path prefs;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tf_app_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        // Process ids are reused, so a directory left by a run that died before TearDown may
        // already be here, with an old store in it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs = dir / "prefs.sqlite3";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game binary with shell-quoted arguments.
    Result Game(const std::string& args) { return game_process::Run(args, dir); }
    // The first word selects the tool and the option after it names the store. Arguments pass
    // through a shell, so a value with spaces needs its own quotes, as in 'Old MacDonald'.
    Result Prefs(const std::string& args) { return Game("prefs --prefs " + prefs.string() + " " + args); }
    // The fixed file name is what expectations such as "test.tfs:4: " match. A second call in the
    // same test overwrites the first script, so run each one before writing the next.
    fs::path Script(const std::string& text) {
        fs::path p = dir / "test.tfs";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the game opens it.
        std::ofstream(p) << text;
        return p;
    }
    // Ends in a space so that callers can append options directly, and always names the test's own
    // store.
    std::string Headless() { return "--headless --prefs " + prefs.string() + " "; }
};

TEST_F(AppTest, BadArgumentsGiveOneLineAndExitTwo) {
    struct Case {
        std::string args, expect;
    } cases[] = {
        {"--bogus", "unknown option"},
        {"--frames", "needs a value"},
        {"--frames ten", "--frames"},
        {"--frames -3", "--frames"},
        {"--dt 0", "--dt"},
        {"--dt 1e-300 --seconds 1", "--dt"}, // a run that would never end
        {"--seconds 1e300", "--seconds"},
        {"--frames 1000000000000", "--frames"},
        {"--seconds x", "--seconds"},
        {"--now 2026-13-01", "--now"},
        {"--now '2026-02-30 10:00:00'", "--now"},
        {"--seed -1", "--seed"},
        {"--memory 0", "--memory"},
        {"--memory 2GB", "--memory"},
        {"--memory 99999999999", "--memory"},
        {"--headless --scene NoSuchScene", "no scene"},
        {"--headless --scene 4294967296", "no scene"}, // not scene 0 by wrapping around
        {"--headless --script /nonexistent/file.tfs", "cannot read"},
    };
    for (const auto& c : cases) {
        Result r = Game(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << " -> " << r.err;
        // Exactly one newline means one finished line: a usage text printed after the message
        // would fail here, and so would a message without its line end.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << " -> " << r.err;
    }
}

TEST_F(AppTest, HeadlessRunsBoundedFramesAndHelpWorks) {
    EXPECT_EQ(Game(Headless() + "--frames 10").status, 0);
    // 0.5 s in steps of 0.05 s is 10 frames, the same length of run as the line above asks for by
    // count.
    EXPECT_EQ(Game(Headless() + "--seconds 0.5 --dt 0.05").status, 0);
    // Help is a success and goes to standard output. The option search below puts a newline and
    // two spaces before each name, so an option counts only where it begins its own line, not
    // where another option's description mentions it.
    Result help = Game("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: tractorfarm"), std::string::npos);
    // Every option is described on a line of its own, and the scenes are listed by index and name.
    for (const char* option : {"--headless ", "--scene ", "--prefs ", "--frames ", "--seconds ", "--dt ", "--script ",
                               "--now ", "--seed ", "--screenshot ", "--offline ", "--no-ads ", "--realtime ", "--memory ", "--width ",
                               "--height ", "--help"})
        EXPECT_NE(help.out.find("\n  " + std::string(option)), std::string::npos) << option;
    EXPECT_NE(help.out.find("\nscenes:\n"), std::string::npos) << help.out;
    // The spaces are part of the check: indices are right-aligned in a column four wide, and they
    // need not be consecutive.
    for (const char* scene : {"   0  Menu", "   1  Farm", "  20  Garage", "  99  Placeholder"})
        EXPECT_NE(help.out.find(scene), std::string::npos) << scene;
}

TEST_F(AppTest, WindowSizeOptionsAreCheckedHeadlessToo) {
    EXPECT_EQ(Game(Headless() + "--frames 1 --width 800 --height 600").status, 0);
    for (std::string bad : {"--width 0", "--height 100", "--width 20000", "--width wide", "--height"}) {
        Result r = Game(Headless() + bad);
        EXPECT_EQ(r.status, 2) << bad;
        // The message must name the option. "--width 0" is cut at the space to "--width";
        // "--height" has no space, so find gives npos and the whole string is used.
        EXPECT_NE(r.err.find(bad.substr(0, bad.find(' '))), std::string::npos) << bad << " -> " << r.err;
    }
}

TEST_F(AppTest, PrefsToolNamesItsFileAndReadsCreateNothing) {
    ASSERT_EQ(Prefs("set Keep int 1").status, 0);
    Result listed = Prefs("list");
    EXPECT_EQ(listed.out, "Keep\tint\t1\n");
    // The store's path goes to standard error, which keeps standard output to the bare entries
    // that the exact comparison above expects.
    EXPECT_NE(listed.err.find("store " + prefs.string()), std::string::npos) << listed.err;
    const fs::path typo = dir / "prfes.sqlite3";
    for (std::string read : {"list", "get Keep", "delete Keep", "delete-all"}) {
        Result r = Game("prefs --prefs " + typo.string() + " " + read);
        // Asking for one value in a store that does not exist exits with 1, the same status as a
        // missing key; the other commands exit with 2.
        EXPECT_EQ(r.status, read == "get Keep" ? 1 : 2) << read;
        EXPECT_NE(r.err.find("no store at " + typo.string()), std::string::npos) << read << " -> " << r.err;
        EXPECT_FALSE(fs::exists(typo)) << read;
    }
    EXPECT_EQ(Prefs("get Keep").out, "1\n") << "the real store is untouched";
}

TEST_F(AppTest, PrintShowsHiddenObjectsAndF11IsAKeyScriptsPress) {
    // The print command finds an object even while it is inactive. The key name f11 has to pass
    // the script's check, and without a window the press is answered with a message while the run
    // still ends with 0.
    auto script = Script("print PausePanel\nkey f11 down\nframes 1\nkey f11 up\n");
    Result r = Game(Headless() + "--scene Farm --script " + script.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("PausePanel active=0 pos="), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key f11 down (full screen needs a window)"), std::string::npos) << r.out;
}

TEST_F(AppTest, MemoryOptionPicksTheGraphicsTier) {
    // Only the first entry spells out std::pair: the list's element type is deduced from it and
    // the bare braces after it convert to that type.
    for (const auto& [mb, line] : {std::pair{"999", "For 1 GB Ram"}, {"1500", "For 2 GB Ram"}, {"16000", "For 4 GB Ram"}}) {
        Result r = Game(Headless() + "--frames 3 --memory " + mb);
        EXPECT_EQ(r.status, 0) << mb;
        // Both streams are joined because the test does not care which of them carries the tier's
        // line.
        EXPECT_NE((r.out + r.err).find(line), std::string::npos) << mb << " -> " << r.out << r.err;
    }
}

TEST_F(AppTest, PrefsToolRoundTripsThroughTheFile) {
    EXPECT_EQ(Prefs("set Zeta int 42").status, 0);
    EXPECT_EQ(Prefs("set Alpha float 0.70000005").status, 0);
    EXPECT_EQ(Prefs("set Name text 'Old MacDonald'").status, 0);
    EXPECT_EQ(Prefs("get Zeta").out, "42\n");
    EXPECT_EQ(Prefs("get Name").out, "Old MacDonald\n");
    Result list = Prefs("list");
    EXPECT_EQ(list.status, 0);
    // Entries come out sorted by name, not in the order they were set. 0.70000005 is stored as the
    // nearest float, and nine significant digits, 0.700000048, are enough to read the same float
    // back.
    EXPECT_EQ(list.out, "Alpha\tfloat\t0.700000048\nName\ttext\tOld MacDonald\nZeta\tint\t42\n");

    Result missing = Prefs("get Nothing");
    EXPECT_EQ(missing.status, 1);
    // Nothing at all is printed, not even an empty line, so a caller can tell a missing key from
    // one that holds empty text.
    EXPECT_EQ(missing.out, "");

    EXPECT_EQ(Prefs("delete Zeta").status, 0);
    EXPECT_EQ(Prefs("get Zeta").status, 1);
    EXPECT_EQ(Prefs("delete-all").status, 0);
    EXPECT_EQ(Prefs("list").out, "");
}

// A change the disk does not take is a failure: the file may grow no further (a full disk), so the
// set, the delete and the wipe each exit non-zero and say why.
TEST_F(AppTest, PrefsToolFailsWhenTheChangeDoesNotReachTheFile) {
    ASSERT_EQ(Prefs("set Keep int 1").status, 0);
    // Files of the run may not grow past 512 bytes: the store's log cannot take a page.
    for (std::string change : {"set Keep int 2", "set New text hello", "delete Keep", "delete-all"}) {
        // The last argument is shell text run before the tool. Going past the limit would normally
        // kill the process with SIGXFSZ; an ignored signal stays ignored in the program the shell
        // starts, so the write fails with an error that the tool can report.
        const Result r = game_process::Run("prefs --prefs " + prefs.string() + " " + change, dir,
                                           "ulimit -f 1; trap '' XFSZ;");
        EXPECT_NE(r.status, 0) << change;
        EXPECT_NE(r.err.find("cannot write to " + prefs.string()), std::string::npos) << change << " -> " << r.err;
    }
    // Read without the size limit, after all four attempts: a half-applied set or delete would
    // show up here.
    EXPECT_EQ(Prefs("get Keep").out, "1\n") << "nothing was changed";
}

// A save the player may only read (its folder or the file itself read-only): list and get show
// it, a change fails and says the save is read-only, and nothing in its folder changes.
TEST_F(AppTest, PrefsToolReadsAReadOnlySaveAndNamesWhyItCannotChangeIt) {
    // Permission bits do not bind root: then the tool runs as nobody, who may read but not write.
    const std::string reader = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    // The file itself is made read-only in both cases; they differ in the folder. In a folder open
    // to writing the tool could still create a side file or move the save away, which the
    // comparison of file names below would catch.
    const struct {
        const char* name;
        fs::perms folder;
    } cases[] = {
        {"read-only folder", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec},
        {"read-only file in a folder anyone may write", fs::perms::all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path save = dir / "save";
        fs::remove_all(save);
        fs::create_directories(save);
        const fs::path file = save / "prefs.sqlite3";
        // Runs the tool as the restricted reader. The seeding set and the last get call the
        // process directly, with the rights of the test's own user.
        auto tool = [&](const std::string& args) {
            return game_process::Run("prefs --prefs " + file.string() + " " + args, dir, reader);
        };
        // The value has to be stored before the permissions are cut, since nothing can be set
        // afterwards.
        ASSERT_EQ(game_process::Run("prefs --prefs " + file.string() + " set Keep text 'a b'", dir).status, 0);
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(save, c.folder);
        std::vector<std::string> before;
        for (auto& e : fs::directory_iterator(save)) before.push_back(e.path().filename().string());

        const Result listed = tool("list");
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.out, "Keep\ttext\ta b\n");
        EXPECT_NE(listed.err.find("read-only"), std::string::npos) << listed.err;
        const Result got = tool("get Keep");
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.out, "a b\n");
        EXPECT_EQ(tool("get Missing").status, 1);
        for (std::string change : {"set Keep int 2", "delete Keep", "delete-all"}) {
            const Result r = tool(change);
            EXPECT_EQ(r.status, 2) << change;
            EXPECT_NE(r.err.find("cannot write to " + file.string()), std::string::npos) << change << " -> " << r.err;
            EXPECT_NE(r.err.find("read-only"), std::string::npos) << change << " -> " << r.err;
            // The failure must be put down to permissions, without the hint about a running game.
            EXPECT_EQ(r.err.find("is the game running"), std::string::npos) << change << " -> " << r.err;
        }
        std::vector<std::string> after;
        for (auto& e : fs::directory_iterator(save)) after.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so both lists are sorted; otherwise the same
        // files could compare as different.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "nothing created or moved aside";
        // Without write permission on the folder, remove_all in the next round or in TearDown
        // could not delete the file inside it, unless the tests run as root.
        fs::permissions(save, fs::perms::all);
        EXPECT_EQ(game_process::Run("prefs --prefs " + file.string() + " get Keep", dir).out, "a b\n")
            << "nothing was changed";
    }
}

TEST_F(AppTest, PrefsToolRejectsBadCommandsWithoutTouchingTheStore) {
    ASSERT_EQ(Prefs("set Keep int 1").status, 0);
    // Numbers have to fit their type: 99999999999 is beyond a 32-bit int, whose largest value is
    // 2147483647, and 1e39 is beyond the largest float, about 3.4e38. The empty entry calls the
    // tool with no command at all.
    for (std::string bad : {"", "set Keep int 1.5", "set Keep int 99999999999", "set Keep float abc",
                            "set Keep bool 1", "get", "frobnicate", "list extra", "delete-all now", "set Keep float 1e39",
                            "set Keep float -1e39"}) {
        Result r = Prefs(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_FALSE(r.err.empty()) << bad;
    }
    // Also shows that "delete-all now" was refused as a whole and not carried out with its extra
    // word ignored.
    EXPECT_EQ(Prefs("get Keep").out, "1\n");
}

TEST_F(AppTest, MalformedScriptIsRejectedBeforeAnythingRuns) {
    struct Case {
        std::string line, expect;
    } cases[] = {
        {"jump around", "unknown command \"jump\""},
        {"wait", "wait takes 1"},
        {"wait soon", "wait wants seconds"},
        {"frames 1.5", "frames wants"},
        {"key hyperspace down", "unknown key"},
        {"key a sideways", "down or up"},
        {"axis Vertical 3", "-1 to 1"},
        {"move Thing 1 2", "move takes 4"},
        {"move Thing 1 2 z", "not a number"},
        {"clock 30", "+SECONDS"},
        {"clock -1e300", "at most 1e10"},
        {"wait 1e300", "wait wants seconds"},
        {"frames 1000000000000", "frames wants"},
        // Finite as a double, infinite as the float an object's place or a stored value is.
        {"move Thing 1e39 0 0", "too large for a float"},
        {"rotate Thing 0 -1e39 0", "too large for a float"},
        {"pref set K float 1e39", "too large for a float"},
        {"pref set K int x", "not a 32-bit"},
        {"pref frob K", "get or set"},
        {"print \"unclosed", "unclosed quote"},
        {"hold GoldPlus sideways", "hold wants NAME down or NAME up"},
    };
    for (const auto& c : cases) {
        auto script = Script("pref set Touched int 1\n# a comment\n\n" + c.line + "\n");
        Result r = Game(Headless() + "--script " + script.string());
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find("test.tfs:4: "), std::string::npos) << c.line << " -> " << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.line << " -> " << r.err;
        EXPECT_EQ(Prefs("get Touched").status, 1) << "a rejected script must change nothing: " << c.line;
    }
}

TEST_F(AppTest, ScriptCommandsReportAsTheyComplete) {
    auto script = Script(
        "move Marker 1 2 3\n"
        "print Marker\n"
        "pref set Score int 7\n"
        "pref get Score\n"
        "pref get Absent\n"
        "clock +3000\n"
        "wait 0.5\n"
        "frames 2\n"
        "screenshot shot.png\n"
        "quit\n"
        "print NeverReached\n");
    // The start time is fixed so that the clock line can be compared exactly, whatever the real
    // date is.
    Result r = Game(Headless() + "--scene Placeholder --now '2026-12-23 10:00:00' --script " + script.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::stringstream lines(r.out);
    std::string l;
    std::vector<std::string> got;
    while (std::getline(lines, l)) got.push_back(l);
    // Ten lines for eleven commands: each command up to quit reports once, so got[i] belongs to
    // command i, counting from 0, and the print after quit never runs. This has to be an ASSERT
    // because the checks below index into the list.
    ASSERT_EQ(got.size(), 10u) << r.out;
    EXPECT_EQ(got[0], "ok move Marker 1 2 3");
    // Finding the text at position 0 is a starts-with test; it leaves the rest of the rotation and
    // whatever follows it open.
    EXPECT_EQ(got[1].rfind("Marker active=1 pos=(1, 2, 3) rot=(0, ", 0), 0u) << got[1];
    EXPECT_EQ(got[3], "pref Score = 7");
    EXPECT_EQ(got[4], "pref Absent = (none)");
    // 3000 s are 50 minutes, added to the 10:00:00 start. The half-second wait comes later in the
    // script and cannot shift this value.
    EXPECT_EQ(got[5], "clock 2026-12-23 10:50:00");
    EXPECT_EQ(got[6], "ok wait 0.5");
    // A screenshot without a window is reported but is not a failure, so the script goes on to
    // quit and the run ends with 0.
    EXPECT_EQ(got[8], "screenshot needs a window: this run is headless, nothing written");
    EXPECT_EQ(got[9], "ok quit");
    // Read by a second process, so the value really reached the file and was not just held by the
    // game that set it.
    EXPECT_EQ(Prefs("get Score").out, "7\n");
}

TEST_F(AppTest, WallClockFollowsGameTimeFromNow) {
    // Ten seconds from 23:59:55 pass midnight and give 00:00:05 on the next day. Adding 0 prints
    // the clock without moving it. The ten seconds are game time, 20 frames of 0.5 s, however
    // quickly the run gets through them.
    auto script = Script("wait 10\nclock +0\n");
    Result r = Game(Headless() + "--dt 0.5 --now '2026-12-23 23:59:55' --script " + script.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("clock 2026-12-24 00:00:05"), std::string::npos) << r.out;
}

TEST_F(AppTest, RuntimeFailureNamesTheLine) {
    auto script = Script("frames 1\nprint NoSuchObject\n");
    Result r = Game(Headless() + "--script " + script.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("test.tfs:2: no object named \"NoSuchObject\""), std::string::npos) << r.err;
}

TEST_F(AppTest, InterfaceCommandsPressTapAndPrintWidgets) {
    // The start screen's title sits centred near the top; the spin button near the bottom.
    auto script = Script(
        "print Title\n"
        "print SpinButton\n"
        "press SpinButton\n"
        "tap 640 720\n"
        "tap 640 128\n"
        "press NoSuchButton\n");
    Result r = Game(Headless() + "--scene Placeholder --script " + script.string());
    // The last command fails on purpose. The reports of the commands before it must still be on
    // standard output.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("text=\"Tractor Farm\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SpinButton active=1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text=\"SPIN\" usable=1 fill=1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok press SpinButton"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tap 640 720 missed"), std::string::npos) << r.out;
    // Heights count up from the bottom edge: 128 is low on the screen and hits, while 720 near the
    // top finds nothing to press.
    EXPECT_NE(r.out.find("tap 640 128 hit"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("test.tfs:6: no active button named \"NoSuchButton\""), std::string::npos) << r.err;
}

TEST_F(AppTest, HoldKeepsAButtonDownUntilItIsLetGo) {
    // The tractor put into the machine shop; its converter counts while minus is held.
    auto script = Script(
        "pref set TotalGCCoins int 5\n"
        "move Tractor0 470 0.5 426\n"
        "wait 1\n"
        "print GoldAmount\n"
        "hold GoldMinus down\n"
        "frames 3\n"
        "hold GoldMinus up\n"
        "frames 3\n"
        "print GoldAmount\n"
        "hold NoSuchButton down\n");
    Result r = Game(Headless() + "--scene Farm --script " + script.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("GoldAmount active=1 pos=(0, 0, 0) rot=(0, 0, 0) text=\"5\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok hold GoldMinus down"), std::string::npos) << r.out;
    // The amount is printed twice, first with 5 and then after the hold, so the search runs from
    // the end to get the later line.
    const size_t second = r.out.rfind("GoldAmount");
    ASSERT_NE(second, std::string::npos);
    const std::string after = r.out.substr(second, r.out.find('\n', second) - second);
    // Three held frames take 5 down to 2. The three frames after the release would lower it
    // further if letting go did not stop the count.
    EXPECT_NE(after.find("text=\"2\""), std::string::npos) << "one step per held frame, three frames: " << after;
    EXPECT_NE(r.err.find("test.tfs:10: no active button named \"NoSuchButton\""), std::string::npos) << r.err;
}

// "NAME active=1 pos=(x, y, z) ... speed=S" -> position and speed.
bool ParseVehicleLine(const std::string& line, double p[3], double& speed) {
    // The name is skipped without being stored, so a result of 3 means that all three coordinates
    // were read. An inactive vehicle fails on the literal "active=1". The 7 is the length of "
    // speed=", added only after the search is known to have succeeded.
    return std::sscanf(line.c_str(), "%*s active=1 pos=(%lf, %lf, %lf)", &p[0], &p[1], &p[2]) == 3 &&
           line.find(" speed=") != std::string::npos && std::sscanf(line.c_str() + line.find(" speed=") + 7, "%lf", &speed) == 1;
}

TEST_F(AppTest, DriveScriptMovesTheTractorTheDistanceItsSpeedSays) {
    Result r = Game(Headless() + "--scene Placeholder --script " + std::string(TF_SOURCE_DIR) + "/scripts/drive-forward.tfs");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> prints;
    std::stringstream lines(r.out);
    // The space after the name keeps out lines of objects whose names merely begin with it, such
    // as Tractor0.
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("Tractor ", 0) == 0) prints.push_back(l);
    // The script has to print the tractor exactly four times, in this order: at rest, twice one
    // second apart at speed, and after braking. The checks below rely on those positions.
    ASSERT_EQ(prints.size(), 4u) << r.out;
    double start[3], at4[3], at5[3], stopped[3], v0, v4, v5, vStop;
    ASSERT_TRUE(ParseVehicleLine(prints[0], start, v0) && ParseVehicleLine(prints[1], at4, v4) &&
                ParseVehicleLine(prints[2], at5, v5) && ParseVehicleLine(prints[3], stopped, vStop))
        << r.out;
    EXPECT_EQ(v0, 0.0);
    EXPECT_GT(at4[2] - start[2], 5.0) << "full throttle must move it forward (+z)";
    // At a steady speed the last second covers speed / 3.6 metres.
    double metres = std::hypot(at5[0] - at4[0], at5[2] - at4[2]);
    // Dividing by 3.6 turns km/h into metres per second. At 36 km/h in both prints the expected
    // distance is 10 m, and the 5 percent margin accepts 9.5 to 10.5 m. Averaging the two speeds
    // allows for a small change during that second.
    double expected = (v4 + v5) / 2 / 3.6;
    EXPECT_NEAR(metres, expected, expected * 0.05) << prints[1] << "\n" << prints[2];
    EXPECT_LT(vStop, 0.5) << "the brake must stop it";
}

} // namespace
