#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefKind { Int, Float, Text };

struct PrefEntry {
    std::string key;
    PrefKind kind;
    std::string value; // ints plain, floats "%.9g" (round-trips), text as stored
};

// The player's preferences: typed values under text keys.
//
// Reads come from an in-memory copy loaded at open. Every set or delete on a file store is
// committed to SQLite before it returns, so a process killed at any instant keeps everything
// that was already set. A store that cannot be read or written never stops the game: a damaged
// file is moved aside and replaced, an unwritable one leaves the values in memory; each such
// event is one warning line in the log.
//
// One process owns a store file while it has it open, by a lock on "<path>.lock" taken before the
// file is touched: another OpenFile of the same file (a second copy of the game, or in the same
// process) waits up to a second for it, then runs from memory with a warning and leaves the file
// alone. Of copies started at the same instant, one always gets the file.
//
// Not thread-safe: the game uses it from its main thread.
class PrefStore {
public:
    // A store backed by the SQLite file at `path` (parent folders are created). Never throws and
    // never returns null: on failure the store keeps its values in memory only.
    static std::unique_ptr<PrefStore> OpenFile(const std::string& path);
    // A store that lives in memory only (tests, fallback).
    static std::unique_ptr<PrefStore> OpenMemory();
    // $XDG_DATA_HOME/tractorfarm/prefs.sqlite3, else $HOME/.local/share/tractorfarm/prefs.sqlite3.
    static std::string DefaultPath();

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A missing key, or a key holding another kind, gives the default.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    // Replaces whatever the key held, of any kind.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Every entry, sorted by key.
    std::vector<PrefEntry> List() const;

    // The file being written, or empty when the values live in memory only (OpenMemory, or a file
    // that could not be used).
    const std::string& Path() const { return path_; }
    // Why a file store lives in memory only ("in use by another process (pid 12)", "the file is
    // read-only", ...); empty when Path() is set.
    const std::string& OpenProblem() const { return openProblem_; }
    // Whether the values were read from the file: always for a file store, and for a save that can
    // only be read (a read-only file or folder), whose values are there but cannot be changed.
    bool ReadFromFile() const { return readFromFile_; }
    // Why the last writes did not reach the file, or empty when everything set is saved.
    std::string WriteProblem() const { return AllSaved() ? std::string() : (lastError_.empty() ? "write failed" : lastError_); }

private:
    using Value = std::variant<int, float, std::string>;
    struct Statements;

    PrefStore() = default;
    void Open(const std::string& path); // OpenFile once the file's lock is held
    void Put(const std::string& key, Value value);
    void WriteThrough(const std::string& key);
    bool WriteKey(const std::string& key);
    bool Step(sqlite3_stmt* stmt, const std::string& key, const Value* value);
    bool Run(sqlite3_stmt* stmt);
    bool FlushUnsaved();
    bool AllSaved() const { return unsaved_.empty() && !unsavedClear_; }
    void NoteWriteFailure();

    std::unordered_map<std::string, Value> values_;
    std::string path_;
    std::string openProblem_;
    bool readFromFile_ = false;
    int lockFd_ = -1; // "<path>.lock", held while the file is ours
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> stmts_;

    // Writes that failed (read-only or full disk) and are retried after the next one that works.
    std::unordered_set<std::string> unsaved_;
    bool unsavedClear_ = false;
    bool failureLogged_ = false;
    std::string lastError_;
};

} // namespace engine
