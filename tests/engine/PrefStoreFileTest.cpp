// The file store under the conditions it exists for: a killed process, damaged files, folders it
// cannot write, a disk that stops taking writes, and a file another process is holding.
#include "platform/engine/Debug.h"
#include "platform/engine/PrefKey.h"
#include "platform/engine/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Debug;
using engine::PrefStore;

namespace {

class PrefStoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "prefstore-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "prefs.sqlite3").string();
        Debug::SetSink([this](std::string_view line) {
            if (line.rfind("warning: ", 0) == 0) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        Debug::SetSink({});
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(dir_, ec))
            if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> warnings_;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a bare SQLite statement on the file and gives its first column of the first row.
std::string SqlScalar(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string out = "(open failed)";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        out = "(no row)";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return out;
}

// Runs `body` in a forked child and gives its exit code. Process-wide changes (user id, file
// size limit) stay in the child; the child reports failed checks on stderr and by exit code.
int RunInChild(const std::function<int()>& body) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ChildChecks {
    int failures = 0;
    void operator()(bool ok, const std::string& what) {
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "check failed: %s\n", what.c_str());
        }
    }
};

// ---- the kill test ------------------------------------------------------------------------------

// Whether the store holds what prefs_writer set under PREFIX.k<i>.
bool HasWriterValue(const PrefStore& store, const std::string& prefix, long i) {
    const std::string key = prefix + ".k" + std::to_string(i);
    switch (i % 3) {
    case 0: return store.GetInt(key, -1) == static_cast<int>(i * 7);
    case 1: return store.GetFloat(key, -1.f) == static_cast<float>(i) + 0.25f;
    default: return store.GetString(key, "missing") == "v'" + std::to_string(i) + ";";
    }
}

// Starts the writer, reads its reports until `killAfter` have come, SIGKILLs it, then drains the
// pipe: every number read was printed after its set returned. Gives the highest number reported.
long RunWriterAndKill(const std::string& path, const std::string& prefix, long killAfter) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(PREFS_WRITER_PATH, PREFS_WRITER_PATH, path.c_str(), prefix.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    long last = -1;
    long seen = 0;
    bool killed = false;
    std::string pending;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            last = std::stol(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            ++seen;
        }
        if (!killed && seen >= killAfter) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer was not killed (status " << status << ")";
    EXPECT_EQ(last + 1, seen) << "reports out of order";
    return last;
}

TEST_F(PrefStoreFileTest, KilledWriterLosesNothingItHadSet) {
    // Kill points from the first set to well past several WAL checkpoints.
    const long killPoints[] = {1, 700, 4000, 15000};
    std::vector<long> lastOfRound;
    for (size_t round = 0; round < std::size(killPoints); ++round) {
        const std::string prefix = "r" + std::to_string(round);
        lastOfRound.push_back(RunWriterAndKill(path_, prefix, killPoints[round]));
        ASSERT_GE(lastOfRound.back(), killPoints[round] - 1);

        EXPECT_EQ(SqlScalar(path_, "PRAGMA integrity_check"), "ok");
        auto store = PrefStore::OpenFile(path_);
        ASSERT_EQ(store->Path(), path_);
        // Earlier rounds too: a later kill must not have undone them.
        for (size_t r = 0; r <= round; ++r) {
            const std::string p = "r" + std::to_string(r);
            long lost = 0, firstLost = -1;
            for (long i = 0; i <= lastOfRound[r]; ++i) {
                if (HasWriterValue(*store, p, i)) continue;
                if (lost++ == 0) firstLost = i;
            }
            EXPECT_EQ(lost, 0) << "round " << r << " lost sets, the first being " << firstLost << " of "
                               << lastOfRound[r] + 1;
            // The writer may have set one more before it died, never fewer.
            EXPECT_GE(store->GetInt(p + ".last", -1), lastOfRound[r]);
        }
        if (HasFailure()) break;
    }
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// ---- damaged files ------------------------------------------------------------------------------

struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
    // A shape that only a write shows is found after the file was opened for writing: its header
    // then says WAL and its rows may sit in the -wal beside it, so its rows are compared instead.
    bool sameBytes = true;
};

constexpr const char* kOurTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)), value)"
    " WITHOUT ROWID";

void MakeSqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void MakeRealStore(const std::string& path, int keys) {
    auto store = PrefStore::OpenFile(path);
    for (int i = 0; i < keys; ++i) store->SetString("key." + std::to_string(i), std::string(200, 'a' + i % 26));
}

TEST_F(PrefStoreFileTest, DamagedFileIsMovedAsideWithOneWarningAndAFreshStoreWorks) {
    const std::vector<Damage> cases = {
        {"garbage bytes, with -wal and -shm",
         [](const std::string& p) {
             std::string junk;
             for (int i = 0; i < 10000; ++i) junk += static_cast<char>((i * 7919) % 251);
             WriteFile(p, junk);
             WriteFile(p + "-wal", "junk wal");
             WriteFile(p + "-shm", "junk shm");
         }},
        {"text file", [](const std::string& p) { WriteFile(p, "{\"volume\": 0.5}\n"); }},
        {"truncated database",
         [](const std::string& p) {
             MakeRealStore(p, 2000);
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"header of a database only",
         [](const std::string& p) {
             MakeRealStore(p, 2000);
             fs::resize_file(p, 100);
         }},
        {"directory in place of the file",
         [](const std::string& p) {
             fs::create_directories(p + "/inside");
             WriteFile(p + "/inside/x", "x");
         }},
        {"database without our table's columns", [](const std::string& p) { MakeSqlite(p, "CREATE TABLE prefs (name TEXT)"); }},
        // Shapes every read works on but that take no write, or not ours: kept, the game would
        // never save again.
        {"a view named prefs",
         [](const std::string& p) {
             MakeSqlite(p, "CREATE TABLE t (key TEXT PRIMARY KEY, kind INTEGER, value);"
                           "INSERT INTO t VALUES ('Sounds', 0, 1);"
                           "CREATE VIEW prefs AS SELECT key, kind, value FROM t");
         }},
        {"a table with another column set",
         [](const std::string& p) {
             MakeSqlite(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER, value, note TEXT NOT NULL);"
                           "INSERT INTO prefs VALUES ('Sounds', 0, 1, 'n')");
         }},
        {"a table whose key is not the primary key",
         [](const std::string& p) { MakeSqlite(p, "CREATE TABLE prefs (key TEXT, kind INTEGER, value)"); }},
        {"a trigger that refuses writes",
         [](const std::string& p) {
             MakeSqlite(p, std::string(kOurTable) +
                               "; INSERT INTO prefs VALUES ('Sounds', 0, 1);"
                               "CREATE TRIGGER frozen BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"
                               "CREATE TRIGGER frozen2 BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
         }},
        {"a check that refuses floats, found by a write that is undone",
         [](const std::string& p) {
             MakeSqlite(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK (kind <> 1),"
                           " value) WITHOUT ROWID; INSERT INTO prefs VALUES ('Sounds', 0, 1)");
         },
         false},
    };
    const std::regex asideName(R"(prefs\.sqlite3\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        warnings_.clear();
        c.make(path_);
        const bool wasDir = fs::is_directory(path_);
        const std::string before = wasDir ? "" : ReadFile(path_);

        auto store = PrefStore::OpenFile(path_);
        ASSERT_EQ(store->Path(), path_) << "fell back to memory";
        ASSERT_EQ(warnings_.size(), 1u);

        std::vector<fs::path> aside;
        for (auto& e : fs::directory_iterator(dir_))
            if (std::regex_match(e.path().filename().string(), asideName)) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(warnings_[0].find(path_), std::string::npos) << warnings_[0];
        EXPECT_NE(warnings_[0].find(aside[0].string()), std::string::npos) << warnings_[0];
        if (wasDir) {
            EXPECT_TRUE(fs::exists(aside[0] / "inside" / "x"));
        } else if (c.sameBytes) {
            EXPECT_TRUE(ReadFile(aside[0]) == before) << "moved file must keep its bytes";
        } else {
            EXPECT_EQ(SqlScalar(aside[0].string(), "SELECT value FROM prefs WHERE key = 'Sounds'"), "1");
        }
        if (std::string(c.name).find("-wal") != std::string::npos) {
            EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "junk wal");
            EXPECT_EQ(ReadFile(aside[0].string() + "-shm"), "junk shm");
        }

        EXPECT_TRUE(store->List().empty());
        store->SetInt("fresh", 1);
        store.reset();
        store = PrefStore::OpenFile(path_);
        EXPECT_EQ(store->GetInt("fresh"), 1);
        EXPECT_EQ(warnings_.size(), 1u) << "the fresh store must open cleanly";
    }
}

TEST_F(PrefStoreFileTest, EmptyFileIsAFreshStoreNotDamage) {
    WriteFile(path_, "");
    auto store = PrefStore::OpenFile(path_);
    EXPECT_EQ(store->Path(), path_);
    EXPECT_TRUE(warnings_.empty());
    store->SetInt("a", 1);
    store.reset();
    EXPECT_EQ(SqlScalar(path_, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(PrefStore::OpenFile(path_)->GetInt("a"), 1);
}

TEST_F(PrefStoreFileTest, CreatesMissingParentFolders) {
    const std::string nested = (dir_ / "a" / "b" / "c" / "prefs.sqlite3").string();
    PrefStore::OpenFile(nested)->SetString("k", "v");
    EXPECT_EQ(PrefStore::OpenFile(nested)->GetString("k"), "v");
    EXPECT_TRUE(warnings_.empty());
}

// ---- places it cannot write ---------------------------------------------------------------------

// Drops to an unprivileged user when running as root, where permission bits would not hold.
bool DropPrivileges() {
    if (geteuid() != 0) return true;
    return setgid(65534) == 0 && setuid(65534) == 0;
}

TEST_F(PrefStoreFileTest, UnwritableLocationFallsBackToMemoryWithOneWarning) {
    const fs::path locked = dir_ / "locked";
    fs::create_directories(locked);
    const std::string withStore = (locked / "prefs.sqlite3").string();
    PrefStore::OpenFile(withStore)->SetInt("saved", 5);
    const std::string noStore = (locked / "sub" / "prefs.sqlite3").string();
    WriteFile(dir_ / "plain-file", "x");
    fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string storeBytes = ReadFile(withStore);
    const auto entries = [&] {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(locked)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();

    struct Case {
        const char* name;
        std::string path;
        int savedValue; // what GetInt("saved") should give: read from the file when it is readable
    };
    const Case cases[] = {
        {"read-only folder, no file yet", noStore, -1},
        {"read-only folder holding a store", withStore, 5},
        {"folder path through a plain file", (dir_ / "plain-file" / "prefs.sqlite3").string(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = RunInChild([&] {
            ChildChecks check;
            check(DropPrivileges(), "drop privileges");
            std::vector<std::string> lines;
            Debug::SetSink([&](std::string_view l) { if (l.rfind("warning: ", 0) == 0) lines.emplace_back(l); });
            auto store = PrefStore::OpenFile(c.path);
            check(store->Path().empty(), "store should live in memory");
            check(store->GetInt("saved", -1) == c.savedValue, "saved value " + std::to_string(store->GetInt("saved", -1)));
            for (int i = 0; i < 20; ++i) store->SetInt("n" + std::to_string(i), i);
            check(store->GetInt("n19") == 19, "value set in memory");
            check(lines.size() == 1, "expected one warning, got " + std::to_string(lines.size()));
            for (auto& l : lines) std::fprintf(stderr, "log: %s\n", l.c_str());
            if (!lines.empty()) check(lines[0].find(c.path) != std::string::npos, "warning names the file");
            return check.failures;
        });
        EXPECT_EQ(code, 0);
    }
    EXPECT_FALSE(fs::exists(locked / "sub"));
    EXPECT_EQ(ReadFile(withStore), storeBytes) << "a store that cannot be written must be left as it was";
    EXPECT_EQ(entries(), before) << "nothing moved aside or created";
}

TEST_F(PrefStoreFileTest, FailingWritesKeepValuesLogOnceAndAreSavedWhenWritingWorksAgain) {
    const int code = RunInChild([&] {
        ChildChecks check;
        std::vector<std::string> lines;
        Debug::SetSink([&](std::string_view l) { if (l.rfind("warning: ", 0) == 0) lines.emplace_back(l); });
        signal(SIGXFSZ, SIG_IGN);
        auto limitFileSize = [&](bool on) {
            std::error_code ec;
            rlim_t cap = RLIM_INFINITY;
            if (on) {
                // The -wal file may not grow, and every commit appends to it.
                const auto walSize = fs::file_size(path_ + "-wal", ec);
                cap = ec ? 0 : walSize;
            }
            rlimit lim{cap, RLIM_INFINITY};
            check(setrlimit(RLIMIT_FSIZE, &lim) == 0, "setrlimit");
        };

        auto store = PrefStore::OpenFile(path_);
        check(!store->Path().empty(), "file store");
        store->SetInt("before", 1);
        store->SetInt("doomed", 2);

        limitFileSize(true); // the disk is full
        for (int i = 0; i < 50; ++i) store->SetFloat("f" + std::to_string(i), i * 0.5f);
        store->DeleteKey("doomed");
        check(store->GetFloat("f49") == 24.5f && !store->HasKey("doomed"), "memory holds the changes");
        check(lines.size() == 1, "one warning for many failed sets, got " + std::to_string(lines.size()));

        limitFileSize(false); // space again: the next set saves everything
        store->SetString("after", "x");
        store.reset();
        store = PrefStore::OpenFile(path_);
        check(store->GetFloat("f49") == 24.5f && store->GetInt("before") == 1, "kept values saved");
        check(!store->HasKey("doomed"), "kept delete saved");

        limitFileSize(true); // full again: a wipe must also wait for space
        store->DeleteAll();
        store->SetInt("new", 3);
        check(lines.size() == 2, "a new failure after recovery is logged again");
        limitFileSize(false);
        store->SetInt("newer", 4);
        store.reset();
        store = PrefStore::OpenFile(path_);
        check(store->List().size() == 2 && store->GetInt("new") == 3 && store->GetInt("newer") == 4,
              "the wipe reached the file, " + std::to_string(store->List().size()) + " entries");
        check(lines.size() == 2, "no more warnings");
        for (auto& l : lines) std::fprintf(stderr, "log: %s\n", l.c_str());
        return check.failures;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(PrefStoreFileTest, SecondOpenOfAStoreInUseRunsFromMemoryAndLeavesTheFileAlone) {
    // A second copy of the game: it must neither move the file aside nor undo the first's sets.
    auto first = PrefStore::OpenFile(path_);
    first->SetInt("shared", 1);
    auto second = PrefStore::OpenFile(path_);
    EXPECT_TRUE(second->Path().empty());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(path_), std::string::npos) << warnings_[0];
    second->SetInt("shared", 2);
    second->SetInt("second", 2);
    first->SetInt("first", 1);
    second.reset();
    first.reset();

    auto store = PrefStore::OpenFile(path_);
    EXPECT_EQ(store->GetInt("shared"), 1);
    EXPECT_EQ(store->GetInt("first"), 1);
    EXPECT_FALSE(store->HasKey("second"));
    EXPECT_EQ(warnings_.size(), 1u);
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

// Two copies of the game started at the same instant on one save: one must own the file, the
// other waits for it or runs from memory saying the file is in use; never both from memory.
TEST_F(PrefStoreFileTest, CopiesStartedAtTheSameInstantNeverBothRunFromMemory) {
    enum : int { kSaved = 0, kInUse = 3, kOtherFailure = 4 };
    const struct {
        const char* name;
        int holdMs;    // how long each copy keeps the store once it has it
        bool bothSave; // the second waits for the first
        int rounds;
        int readerMs;  // something else reads the file as they start (a backup, say)
    } cases[] = {
        // SQLite's lock step for a save in WAL mode does not wait: while anything else has the
        // file open, both copies used to give up at once.
        {"while the file is being read for a moment", 0, false, 2, 200},
        {"copies that close at once", 0, false, 16, 0},
        {"the first closes within the wait (a prefs tool)", 300, true, 2, 0},
        {"the first stays (a game)", 2500, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < c.rounds; ++round) {
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            if (c.readerMs > 0 || round % 2 == 1) MakeRealStore(path_, 10); // a fresh save, then one that exists
            int gate[2];
            ASSERT_EQ(pipe(gate), 0);
            pid_t kids[2];
            for (int k = 0; k < 2; ++k) {
                fflush(nullptr);
                kids[k] = fork();
                if (kids[k] == 0) {
                    close(gate[1]);
                    char byte;
                    (void)!read(gate[0], &byte, 1); // returns when the parent closes the gate
                    std::vector<std::string> lines;
                    Debug::SetSink([&](std::string_view l) { if (l.rfind("warning: ", 0) == 0) lines.emplace_back(l); });
                    auto store = PrefStore::OpenFile(path_);
                    int code = kSaved;
                    if (store->Path().empty()) {
                        code = lines.size() == 1 && lines[0].find("in use") != std::string::npos ? kInUse : kOtherFailure;
                        for (auto& l : lines) std::fprintf(stderr, "copy %d: %s\n", k, l.c_str());
                    } else {
                        store->SetInt("copy" + std::to_string(k), 1);
                        usleep(static_cast<useconds_t>(c.holdMs) * 1000);
                    }
                    store.reset();
                    _exit(code);
                }
            }
            // Opened after the fork: a connection must not be carried into a child.
            sqlite3* reader = nullptr;
            if (c.readerMs > 0) {
                EXPECT_EQ(sqlite3_open(path_.c_str(), &reader), SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            close(gate[0]);
            close(gate[1]); // both start now
            if (reader != nullptr) {
                usleep(static_cast<useconds_t>(c.readerMs) * 1000);
                sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(reader);
            }
            int codes[2];
            for (int k = 0; k < 2; ++k) {
                int status = 0;
                waitpid(kids[k], &status, 0);
                codes[k] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            SCOPED_TRACE("round " + std::to_string(round) + ": exit codes " + std::to_string(codes[0]) + ", " +
                         std::to_string(codes[1]));
            ASSERT_TRUE(codes[0] == kSaved || codes[1] == kSaved) << "both copies ran from memory";
            for (int k = 0; k < 2; ++k) {
                EXPECT_TRUE(codes[k] == kSaved || codes[k] == kInUse) << "copy " << k;
                if (c.bothSave) {
                    EXPECT_EQ(codes[k], kSaved) << "copy " << k << " should have waited";
                }
            }
            if (!c.bothSave && c.holdMs > 0) {
                EXPECT_EQ(codes[0] + codes[1], kInUse) << "one owner, one refused";
            }
            auto store = PrefStore::OpenFile(path_);
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(store->HasKey("copy" + std::to_string(k)), codes[k] == kSaved) << "copy " << k;
            for (auto& e : fs::directory_iterator(dir_))
                EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
            if (HasFailure()) return;
        }
    }
}

} // namespace

namespace {

// ---- numbers a float key cannot hold --------------------------------------------------------------

// A stored float that is not finite as a float reads as absent through its key, and a key never
// writes one: a saved 1e39 (a finite double, an infinite float), NaN or infinity must not reach a
// transform. The rows are written as another program (or a damaged save) would leave them.
TEST_F(PrefStoreFileTest, AFloatKeyReadsWhatIsNotAFiniteFloatAsAbsent) {
    PrefStore::OpenFile(path_).reset(); // the file with its table
    const struct {
        const char* key;
        const char* value; // SQL
        bool finite;
    } rows[] = {
        {"big", "1e39", false}, {"inf", "1e999", false}, {"minusInf", "-1e999", false},
        {"nan", "NULL", false}, {"largest", "3.4028234e38", true}, {"small", "0.25", true},
    };
    for (const auto& r : rows) {
        const std::string sql = std::string("INSERT INTO prefs VALUES ('") + r.key + "', 1, " + r.value + ")";
        ASSERT_EQ(SqlScalar(path_, (sql + " RETURNING 'ok'").c_str()), "ok") << sql;
    }
    auto store = PrefStore::OpenFile(path_);
    engine::PlayerPrefs::Use(store.get());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        const engine::FloatKey key{r.key, -7.f};
        EXPECT_EQ(std::isfinite(key.Get()), true);
        EXPECT_EQ(key.Get() != -7.f, r.finite);
        EXPECT_EQ(key.Get(3.f) == 3.f, !r.finite);
    }
    // Writing one is refused; what was there stays.
    const engine::FloatKey small{"small", 0.f};
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        small.Set(bad);
        EXPECT_EQ(small.Get(), 0.25f);
    }
    engine::PlayerPrefs::ResetStatics();
}

} // namespace

namespace {

// A store written by a later version may hold an entry of a kind this one does not know: that entry
// is left out and left in the file, and the rest of the save loads; the file is not damage.
TEST_F(PrefStoreFileTest, AnEntryOfAnUnknownKindIsLeftOutAndKeptTheRestLoads) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES ('a', 0, 5), ('future', 9, x'00ff'), ('b', 2, 'text')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        auto store = PrefStore::OpenFile(path_);
        EXPECT_EQ(store->Path(), path_) << "the file is used, not moved aside";
        EXPECT_EQ(store->GetInt("a"), 5);
        EXPECT_EQ(store->GetString("b"), "text");
        EXPECT_FALSE(store->HasKey("future"));
        store->SetInt("c", 7);
    }
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("1 entries of a kind this version does not know are left out"), std::string::npos)
        << warnings_[0];
    EXPECT_EQ(SqlScalar(path_, "SELECT kind FROM prefs WHERE key = 'future'"), "9");
    EXPECT_EQ(SqlScalar(path_, "SELECT value FROM prefs WHERE key = 'c'"), "7");
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

} // namespace
