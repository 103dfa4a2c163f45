#include "platform/engine/PrefStore.h"

#include "platform/engine/Debug.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

// Durability: journal_mode=WAL with synchronous=NORMAL. A commit in WAL mode has written its
// frames into the -wal file with write() before sqlite3_step returns; only the fsync is put off
// until the next checkpoint. Data handed to the kernel survives the death of the process (even
// SIGKILL), so a killed game loses nothing already set. What NORMAL gives up is the last few
// commits on power loss or a kernel crash (the file stays consistent either way); FULL would buy
// that with an fsync per set, which on a desktop disk costs far more than the write itself.
struct PrefStore::Statements {
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    ~Statements() {
        sqlite3_finalize(update);
        sqlite3_finalize(insert);
        sqlite3_finalize(remove);
        sqlite3_finalize(clear);
    }
};

namespace {

// Stored kind numbers are part of the file format.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindText = 2;

// The value column has no declared type, so SQLite keeps each value as bound: INTEGER for ints,
// REAL for floats (a float widened to double round-trips), TEXT for text.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID";
// A set is an UPDATE, and an INSERT when that changed no row. (An UPSERT does the same in one
// statement but needs a statement journal, which makes every set several times slower.)
constexpr const char* kUpdateSql = "UPDATE prefs SET kind = ?2, value = ?3 WHERE key = ?1";
constexpr const char* kInsertSql = "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kClearSql = "DELETE FROM prefs";
constexpr const char* kSelectSql = "SELECT key, kind, value FROM prefs";
// One write of each kind and a delete, all undone: what a table of another shape would refuse.
constexpr const char* kWriteProbe =
    "BEGIN; DELETE FROM prefs WHERE key = 'prefs.check';"
    " INSERT INTO prefs (key, kind, value) VALUES ('prefs.check', 0, 1);"
    " UPDATE prefs SET kind = 1, value = 0.5 WHERE key = 'prefs.check';"
    " UPDATE prefs SET kind = 2, value = 'x' WHERE key = 'prefs.check';"
    " DELETE FROM prefs WHERE key = 'prefs.check'; ROLLBACK";

// The game process owns its store: locking_mode=EXCLUSIVE takes the file's lock at open and keeps
// it. Reads come from the copy loaded at open, so a second process writing the same file would
// silently undo the first one's sets; with the lock it gets a memory store and a warning instead.
// Owning the lock also spares the per-commit locking of shared WAL mode (about half of a set's
// cost), and leaves no -shm file. Small pages keep each commit's WAL frame small: values are short.
constexpr const char* kOpenPragmas = "PRAGMA locking_mode=EXCLUSIVE; PRAGMA page_size=1024";
constexpr const char* kJournalPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL";

// How long an open waits for a store that another process holds before giving up on it.
constexpr int kBusyTimeoutMs = 1000;

using Values = std::unordered_map<std::string, std::variant<int, float, std::string>>;

enum class Outcome { Ok, Damaged, Unavailable };

struct Attempt {
    Outcome outcome = Outcome::Unavailable;
    int code = SQLITE_OK; // why it failed
    sqlite3* db = nullptr;
    Values values;
    std::string reason;
    int skipped = 0; // rows of a kind this version does not know
};

// Codes that say the file itself is bad (or not ours), as opposed to the disk or a lock being in
// the way right now. Only a bad file is moved aside; a busy or failing one is left alone.
bool IsDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_CANTOPEN:
    case SQLITE_ERROR: // schema does not match: no such table/column, "prefs" is a view, ...
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

std::string ErrorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

int ClampToInt(sqlite3_int64 v) {
    return static_cast<int>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
}

// Reads every row into `out`. Returns SQLITE_OK, or the failing code with `reason` set. A row of a
// kind this version does not know is left out (and left in the file); `skipped` counts them.
int LoadValues(sqlite3* db, Values& out, std::string& reason, int& skipped) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectSql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        reason = ErrorText(db, rc);
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        switch (sqlite3_column_int(stmt, 1)) {
        case kKindInt:
            out.insert_or_assign(std::move(key), ClampToInt(sqlite3_column_int64(stmt, 2)));
            break;
        case kKindFloat:
            // SQLite stores a NaN as NULL.
            out.insert_or_assign(std::move(key),
                                 sqlite3_column_type(stmt, 2) == SQLITE_NULL
                                     ? std::numeric_limits<float>::quiet_NaN()
                                     : static_cast<float>(sqlite3_column_double(stmt, 2)));
            break;
        case kKindText: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            out.insert_or_assign(std::move(key),
                                 std::string(text ? text : "",
                                             static_cast<size_t>(sqlite3_column_bytes(stmt, 2))));
            break;
        }
        default:
            ++skipped;
            break;
        }
    }
    if (rc != SQLITE_DONE) reason = ErrorText(db, rc);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Out of file handles or memory: nothing wrong with the file, only with this moment.
bool IsTransientSystemError(int err) {
    return err == EMFILE || err == ENFILE || err == ENOMEM || err == EAGAIN || err == EINTR;
}

Attempt Fail(sqlite3* db, int rc, std::string reason) {
    const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
    sqlite3_close_v2(db);
    Attempt a;
    a.code = rc;
    a.outcome = IsDamage(rc) && !IsTransientSystemError(err) ? Outcome::Damaged : Outcome::Unavailable;
    a.reason = std::move(reason);
    return a;
}

// A non-empty file that does not start like an SQLite database. Checked before SQLite opens it,
// because opening replays and resets any -wal/-shm beside it, which should go aside untouched.
bool HasForeignHeader(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false; // SQLite will say why
    static const char magic[] = "SQLite format 3"; // and its terminating NUL
    char head[sizeof magic] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n > 0 && std::memcmp(head, magic, sizeof magic) != 0;
}

// Empty when the file has no "prefs" yet or it is our table: a table (not a view) of the columns
// key, kind and value, keyed by key, with no trigger (ours has none, and one may refuse or rewrite
// what the game writes). Otherwise says what is different. Reads only.
int ShapeProblem(sqlite3* db, std::string& problem) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT type, (SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"
                                " AND tbl_name = 'prefs' COLLATE NOCASE) FROM sqlite_schema"
                                " WHERE name = 'prefs' COLLATE NOCASE AND type IN ('table', 'view')",
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        sqlite3_finalize(stmt);
        return SQLITE_OK; // none yet: it is made below
    }
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(stmt);
        return rc;
    }
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const int triggers = sqlite3_column_int(stmt, 1);
    const bool isTable = type != nullptr && std::strcmp(type, "table") == 0;
    sqlite3_finalize(stmt);
    if (!isTable) {
        problem = "\"prefs\" is a view, not a table";
        return SQLITE_OK;
    }
    if (triggers > 0) {
        problem = "\"prefs\" has triggers";
        return SQLITE_OK;
    }
    rc = sqlite3_prepare_v2(db, "SELECT lower(name), pk FROM pragma_table_info('prefs')", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    std::vector<std::pair<std::string, int>> columns;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        columns.emplace_back(name ? name : "", sqlite3_column_int(stmt, 1));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    std::sort(columns.begin(), columns.end());
    const std::vector<std::pair<std::string, int>> ours = {{"key", 1}, {"kind", 0}, {"value", 0}};
    if (columns != ours) {
        std::string names;
        for (const auto& [name, pk] : columns) names += (names.empty() ? "" : ", ") + Debug::Echo(name, 40) + (pk ? " (key)" : "");
        problem = "\"prefs\" has the columns " + (names.empty() ? std::string("(none)") : names) +
                  ", not key (key), kind, value";
    }
    return SQLITE_OK;
}

// Opens (or creates) the store file, checks it and loads it.
Attempt OpenChecked(const std::string& path) {
    if (HasForeignHeader(path)) return Fail(nullptr, SQLITE_NOTADB, "not an SQLite database");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, ErrorText(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    rc = sqlite3_exec(db, kOpenPragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, ErrorText(db, rc));

    // Checks come before anything that writes, so a file found damaged is moved aside as it was.
    // quick_check is the first statement that reads the file: "not a database" shows up here.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(check);
        return Fail(db, rc, ErrorText(db, rc));
    }
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    std::string result = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (result != "ok") return Fail(db, SQLITE_CORRUPT, "quick_check: " + result);

    // A "prefs" of another shape (not ours, or a table of another program).
    std::string shape;
    rc = ShapeProblem(db, shape);
    if (rc != SQLITE_OK) return Fail(db, rc, ErrorText(db, rc));
    if (!shape.empty()) return Fail(db, SQLITE_FORMAT, shape);

    rc = sqlite3_exec(db, kJournalPragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, ErrorText(db, rc));

    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, ErrorText(db, rc));
    // Take the write lock now, so a second process finds the store in use at open, not at a set.
    // A file we may only read keeps working from memory; its first set says so.
    rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY) return Fail(db, rc, ErrorText(db, rc));
    if (rc == SQLITE_OK) {
        // A constraint of another version's table that refuses what this one writes shows only
        // when written to: a write of each kind, undone, tells before the game relies on it.
        rc = sqlite3_exec(db, kWriteProbe, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            std::string reason = "refuses the writes of this version: " + ErrorText(db, rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            const int code = rc & 0xff;
            if (code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH || code == SQLITE_ERROR)
                return Fail(db, SQLITE_FORMAT, reason);
            return Fail(db, rc, ErrorText(db, rc));
        }
    }

    Attempt a;
    std::string reason;
    rc = LoadValues(db, a.values, reason, a.skipped);
    if (rc != SQLITE_OK) return Fail(db, rc, reason);
    a.outcome = Outcome::Ok;
    a.db = db;
    return a;
}

std::string UriEscape(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Reads what it can from a file that cannot be opened for writing (read-only folder, say), so the
// player's settings still apply to this run. `immutable` reads the file alone, creating no -wal or
// -shm beside it; it is only right when no -wal file has commits the main file lacks.
std::optional<Values> SalvageValues(const std::string& path) {
    std::error_code ec;
    const bool hasWal = fs::exists(path + "-wal", ec);
    for (const char* query : {"?mode=ro&immutable=1", "?mode=ro"}) {
        if (hasWal && std::string_view(query).find("immutable") != std::string_view::npos) continue;
        sqlite3* db = nullptr;
        const std::string uri = "file:" + UriEscape(path) + query;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Values values;
        std::string reason;
        int skipped = 0;
        if (rc == SQLITE_OK) rc = LoadValues(db, values, reason, skipped);
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK) return values;
    }
    return std::nullopt;
}

// Why a store at `path` cannot be written although it may be read, or empty when nothing says
// so. (Root may write anything but a read-only file system.)
std::string ReadOnlyCause(const std::string& path, bool exists) {
    auto denied = [](const std::string& p) {
        if (faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0) return 0;
        return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
    };
    if (exists) {
        if (const int e = denied(path)) return e == EROFS ? "the file system is read-only" : "the file is read-only";
    }
    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    if (const int e = denied(folder.string())) return e == EROFS ? "the file system is read-only" : "its folder is read-only";
    return {};
}

// The lock that makes one process the owner of a store file. It is taken before SQLite touches
// the file: SQLite's own locks, taken by two openers at once, can leave each waiting for the
// other until both give up. flock is released by the kernel when its holder dies.
struct FileLock {
    int fd = -1;       // held, or -1
    bool busy = false; // another holds it
    std::string holder;
};

FileLock TakeLock(const std::string& path, int waitMs) {
    const std::string name = path + ".lock";
    FileLock lock;
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // No lock file and none can be made (a read-only folder): such a file cannot be written by
    // anyone, so there is nothing to share.
    if (fd < 0) return lock;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd); // a file system without locks: go on as before
            return lock;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            char text[24] = {};
            const ssize_t n = pread(fd, text, sizeof text - 1, 0);
            const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
            if (pid > 0) lock.holder = std::to_string(pid);
            close(fd);
            lock.busy = true;
            return lock;
        }
        usleep(10 * 1000);
    }
    // Who holds it, for the message of whoever finds it taken.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
    lock.fd = fd;
    return lock;
}


std::string AsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)) && n < 1000; ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// Moves the file and its -wal/-shm companions aside. A -wal left behind would be replayed into
// the fresh file, so one that cannot be moved must at least be removed.
bool MoveAside(const std::string& path, const std::string& aside, std::string& error) {
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) fs::remove(from, ec);
        if (ec) {
            error = from + ": " + ec.message();
            return false;
        }
    }
    return true;
}

void Warn(const std::string& line) { Debug::LogWarning("prefs: " + line); }

// A path as a warning shows it: control bytes escaped, cut only past the longest path there is.
std::string Shown(const std::string& path) { return Debug::Echo(path, 4096); }

const char* const kMemoryOnly = "preferences are kept in memory for this run";

} // namespace

std::unique_ptr<PrefStore> PrefStore::OpenMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::OpenFile(const std::string& path) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    std::error_code ec;
    const fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        store->openProblem_ = "its folder cannot be created (" + ec.message() + ")";
        Warn("cannot create the folder of " + Shown(path) + " (" + ec.message() + "); " + kMemoryOnly);
        return store;
    }
    // Of two copies started at once, one gets the lock and the file; the other waits for it a
    // moment, then leaves the file to its owner.
    FileLock lock = TakeLock(path, kBusyTimeoutMs);
    if (lock.busy) {
        store->openProblem_ = "in use by another process" + (lock.holder.empty() ? "" : " (pid " + lock.holder + ")");
        Warn(Shown(path) + " is " + store->openProblem_ + "; " + kMemoryOnly + " and the file is left alone");
        return store;
    }
    store->Open(path);
    if (store->db_ != nullptr) {
        store->lockFd_ = lock.fd;
    } else if (lock.fd >= 0) {
        close(lock.fd);
    }
    return store;
}

void PrefStore::Open(const std::string& path) {
    const std::string shown = Shown(path);
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(path), ec);
    const bool existed = fs::exists(status);
    auto memoryOnly = [&](std::string problem, std::optional<Values> salvaged) {
        openProblem_ = std::move(problem);
        if (salvaged) {
            values_ = std::move(*salvaged);
            readFromFile_ = true;
        }
    };

    // A save that may only be read is neither written nor taken for damage: its values apply to
    // this run and the file is left as it is.
    if (!existed || fs::is_regular_file(status)) {
        if (std::string cause = ReadOnlyCause(path, existed); !cause.empty()) {
            if (!existed) {
                Warn("cannot create " + shown + " (" + cause + "); " + kMemoryOnly);
                memoryOnly(cause, std::nullopt);
                return;
            }
            std::optional<Values> salvaged = SalvageValues(path);
            Warn("cannot write to " + shown + " (" + cause + "); " +
                 (salvaged ? "its values are read and " : "it cannot be read either; ") + kMemoryOnly);
            memoryOnly(cause, std::move(salvaged));
            return;
        }
    }

    Attempt attempt;
    if (existed && !fs::is_regular_file(status)) {
        attempt.outcome = Outcome::Damaged;
        attempt.reason = "not a regular file";
    } else {
        // Another program reading the file for a moment (a backup, say) keeps SQLite from taking
        // it, and some of SQLite's lock steps do not wait: try again for a while.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (;;) {
            attempt = OpenChecked(path);
            const int code = attempt.code & 0xff;
            if (attempt.outcome != Outcome::Unavailable || (code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
                std::chrono::steady_clock::now() >= giveUp)
                break;
            usleep(10 * 1000);
        }
    }

    auto adopt = [&](Attempt& a) {
        db_ = a.db;
        values_ = std::move(a.values);
        path_ = path;
        readFromFile_ = true;
        stmts_ = std::make_unique<Statements>();
        int rc = sqlite3_prepare_v3(a.db, kUpdateSql, -1, SQLITE_PREPARE_PERSISTENT, &stmts_->update, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(a.db, kInsertSql, -1, SQLITE_PREPARE_PERSISTENT, &stmts_->insert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(a.db, kDeleteSql, -1, SQLITE_PREPARE_PERSISTENT, &stmts_->remove, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(a.db, kClearSql, -1, SQLITE_PREPARE_PERSISTENT, &stmts_->clear, nullptr);
        if (rc != SQLITE_OK) {
            // Cannot happen with a schema that just loaded; if it does, run from memory.
            std::string reason = ErrorText(a.db, rc);
            stmts_.reset();
            sqlite3_close_v2(a.db);
            db_ = nullptr;
            path_.clear();
            openProblem_ = reason;
            return reason;
        }
        return std::string();
    };

    switch (attempt.outcome) {
    case Outcome::Ok: {
        std::string error = adopt(attempt);
        if (!error.empty()) Warn("cannot use " + shown + " (" + error + "); " + kMemoryOnly);
        if (attempt.skipped > 0)
            Warn(shown + ": " + std::to_string(attempt.skipped) +
                 " entries of a kind this version does not know are left out (and left in the file)");
        return;
    }
    case Outcome::Unavailable:
        // Busy, out of memory, I/O error: the file may well be fine, so it is left where it is.
        Warn("cannot open " + shown + " (" + attempt.reason + "); " + kMemoryOnly);
        memoryOnly(attempt.reason, SalvageValues(path));
        return;
    case Outcome::Damaged:
        break;
    }

    if (!existed) {
        // Nothing was there to move: the folder does not let us create the file.
        Warn("cannot create " + shown + " (" + attempt.reason + "); " + kMemoryOnly);
        memoryOnly(attempt.reason, std::nullopt);
        return;
    }

    const std::string aside = AsideName(path);
    std::string moveError;
    if (!MoveAside(path, aside, moveError)) {
        Warn("cannot use " + shown + " (" + attempt.reason + ") nor move it aside (" + moveError + "); " + kMemoryOnly);
        memoryOnly(attempt.reason + ", and it cannot be moved aside (" + moveError + ")", SalvageValues(path));
        return;
    }

    Attempt fresh = OpenChecked(path);
    std::string error = fresh.outcome == Outcome::Ok ? adopt(fresh) : fresh.reason;
    if (error.empty()) {
        Warn(shown + " was damaged (" + attempt.reason + "); moved it to " + Shown(aside) + " and started a fresh store");
    } else {
        Warn(shown + " was damaged (" + attempt.reason + "); moved it to " + Shown(aside) +
             " but cannot create a fresh store (" + error + "); " + kMemoryOnly);
        memoryOnly("it was damaged and moved aside, and a fresh store cannot be created (" + error + ")", std::nullopt);
    }
}

std::string PrefStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative XDG paths are to be ignored.
    if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "tractorfarm" / "prefs.sqlite3").string();
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return (fs::path(home) / ".local" / "share" / "tractorfarm" / "prefs.sqlite3").string();
}

PrefStore::~PrefStore() {
    stmts_.reset();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    if (lockFd_ >= 0) close(lockFd_); // after the file is closed and its log folded in
}

int PrefStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PrefStore::SetInt(const std::string& key, int value) { Put(key, value); }
void PrefStore::SetFloat(const std::string& key, float value) { Put(key, value); }
void PrefStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }

bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0 && AllSaved()) return;
    WriteThrough(key);
}

void PrefStore::DeleteAll() {
    values_.clear();
    unsaved_.clear();
    if (db_ == nullptr) return;
    if (Run(stmts_->clear)) {
        unsavedClear_ = false;
        failureLogged_ = false;
    } else {
        unsavedClear_ = true;
        NoteWriteFailure();
    }
}

std::vector<PrefEntry> PrefStore::List() const {
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        PrefEntry e{key, PrefKind::Int, {}};
        if (const int* i = std::get_if<int>(&value)) {
            e.value = std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            e.kind = PrefKind::Float;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
            e.value = buf;
        } else {
            e.kind = PrefKind::Text;
            e.value = std::get<std::string>(value);
        }
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

namespace {
bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    // Bit equality: 0 and -0 differ, and a NaN equals itself.
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}
} // namespace

void PrefStore::Put(const std::string& key, Value value) {
    // try_emplace leaves `value` alone when the key is already there.
    auto [it, inserted] = values_.try_emplace(key, std::move(value));
    if (!inserted) {
        // Games set the same value every frame; that needs no write.
        if (SameValue(it->second, value) && AllSaved()) return;
        it->second = std::move(value);
    }
    WriteThrough(key);
}

void PrefStore::WriteThrough(const std::string& key) {
    if (db_ == nullptr) return;
    if (!WriteKey(key)) {
        unsaved_.insert(key);
        NoteWriteFailure();
        return;
    }
    if (!AllSaved()) FlushUnsaved();
}

// One statement outside a transaction: SQLite commits it before sqlite3_step returns.
bool PrefStore::WriteKey(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return Step(stmts_->remove, key, nullptr);
    if (!Step(stmts_->update, key, &it->second)) return false;
    return sqlite3_changes(db_) > 0 || Step(stmts_->insert, key, &it->second);
}

bool PrefStore::Step(sqlite3_stmt* stmt, const std::string& key, const Value* value) {
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value != nullptr) {
        if (const int* i = std::get_if<int>(value)) {
            sqlite3_bind_int(stmt, 2, kKindInt);
            sqlite3_bind_int(stmt, 3, *i);
        } else if (const float* f = std::get_if<float>(value)) {
            sqlite3_bind_int(stmt, 2, kKindFloat);
            sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(*value);
            sqlite3_bind_int(stmt, 2, kKindText);
            sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
    return Run(stmt);
}

// Steps a bound statement to completion and readies it for the next use.
bool PrefStore::Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

// After a failure, the first write that works again brings the file up to date in one transaction.
bool PrefStore::FlushUnsaved() {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    if (unsavedClear_) {
        ok = Run(stmts_->clear);
        for (auto it = values_.begin(); ok && it != values_.end(); ++it) ok = WriteKey(it->first);
    } else {
        for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) ok = WriteKey(*it);
    }
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    Debug::Log("prefs: writing to " + Shown(path_) + " works again; the values kept in memory are saved");
    unsaved_.clear();
    unsavedClear_ = false;
    failureLogged_ = false;
    return true;
}

void PrefStore::NoteWriteFailure() {
    if (failureLogged_) return;
    failureLogged_ = true;
    Warn("cannot write to " + Shown(path_) + " (" + lastError_ + "); changes are kept in memory and saved "
         "once writing works again");
}

} // namespace engine
