// The preference store's write and read costs, against bare SQLite doing the same write and
// against the naive alternative of rewriting a whole text file per set.
//
// Files go to a fresh folder under the temporary directory; on a tmpfs there fsync is free and
// the JSON comparison says nothing, so point TMPDIR at a real disk.
#include "platform/engine/Debug.h"
#include "platform/engine/PrefStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "storebench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A key like the game's, holding a value that changes each time so every set is a real write.
const std::string kKey = "settings.audio.musicVolume";

void BM_StoreSet(benchmark::State& state) {
    TempDir dir;
    auto store = engine::PrefStore::OpenFile(dir.File("prefs.sqlite3"));
    if (store->Path().empty()) {
        state.SkipWithError("store fell back to memory");
        return;
    }
    int i = 0;
    for (auto _ : state) store->SetInt(kKey, ++i);
}
BENCHMARK(BM_StoreSet);

// A key set for the first time: the UPDATE finds no row, then the INSERT commits.
void BM_StoreSetNewKey(benchmark::State& state) {
    TempDir dir;
    auto store = engine::PrefStore::OpenFile(dir.File("prefs.sqlite3"));
    std::vector<std::string> keys;
    for (int i = 0; i < 100000; ++i) keys.push_back("settings.key." + std::to_string(i));
    size_t i = 0;
    for (auto _ : state) {
        if (i == keys.size()) {
            state.PauseTiming();
            store->DeleteAll();
            i = 0;
            state.ResumeTiming();
        }
        store->SetInt(keys[i++], 1);
    }
}
BENCHMARK(BM_StoreSetNewKey);

// The same write as BM_StoreSet with bare SQLite calls: the schema, pragmas and statements of
// PrefStore.cpp (kept in step by hand), one autocommit transaction per write. `synchronous` is the
// only knob.
void RawSqliteInsert(benchmark::State& state, const char* synchronous) {
    TempDir dir;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dir.File("raw.sqlite3").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string pragmas =
        std::string("PRAGMA locking_mode=EXCLUSIVE; PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=") +
        synchronous;
    sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
                 " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)), value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v3(db, "UPDATE prefs SET kind = ?2, value = ?3 WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                       &update, nullptr);
    sqlite3_prepare_v3(db, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, SQLITE_PREPARE_PERSISTENT,
                       &insert, nullptr);
    auto step = [&](sqlite3_stmt* stmt, int value) {
        sqlite3_bind_text64(stmt, 1, kKey.data(), kKey.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(stmt, 2, 0);
        sqlite3_bind_int(stmt, 3, value);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) state.SkipWithError("step failed");
    };
    int i = 0;
    for (auto _ : state) {
        step(update, ++i);
        if (sqlite3_changes(db) == 0) step(insert, i);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void BM_RawSqliteInsert(benchmark::State& state) { RawSqliteInsert(state, "NORMAL"); }
BENCHMARK(BM_RawSqliteInsert);

// What the store would pay with an fsync per set (power-loss durability), for comparison.
void BM_RawSqliteInsertSyncFull(benchmark::State& state) { RawSqliteInsert(state, "FULL"); }
BENCHMARK(BM_RawSqliteInsertSyncFull);

// The naive crash-safe store: the whole map as JSON-ish text, written to a temporary file,
// fsync'ed and renamed over the old one on every set.
class JsonRewriteStore {
public:
    explicit JsonRewriteStore(std::string path) : path_(std::move(path)), tmp_(path_ + ".tmp") {}

    void SetInt(const std::string& key, int value) {
        values_[key] = std::to_string(value);
        Rewrite();
    }
    std::map<std::string, std::string>& values() { return values_; }

private:
    void Rewrite() {
        text_.clear();
        text_ += "{\n";
        bool first = true;
        for (const auto& [k, v] : values_) {
            if (!first) text_ += ",\n";
            first = false;
            text_ += "  \"";
            text_ += k;
            text_ += "\": ";
            text_ += v;
        }
        text_ += "\n}\n";
        const int fd = open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) std::abort();
        if (write(fd, text_.data(), text_.size()) != static_cast<ssize_t>(text_.size())) std::abort();
        if (fsync(fd) != 0) std::abort();
        close(fd);
        if (std::rename(tmp_.c_str(), path_.c_str()) != 0) std::abort();
    }

    std::string path_, tmp_, text_;
    std::map<std::string, std::string> values_;
};

void BM_JsonRewriteSet(benchmark::State& state) {
    TempDir dir;
    JsonRewriteStore store(dir.File("prefs.json"));
    for (int64_t k = 0; k < state.range(0); ++k) store.values()["settings.key." + std::to_string(k)] = "12345";
    int i = 0;
    for (auto _ : state) store.SetInt(kKey, ++i);
}
BENCHMARK(BM_JsonRewriteSet)->Arg(1000);

// A get on a file store holding 1,000 keys, served from what was loaded at open.
void BM_StoreGetCached(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    {
        auto writer = engine::PrefStore::OpenFile(path);
        for (int k = 0; k < 1000; ++k) writer->SetInt("settings.key." + std::to_string(k), k);
        writer->SetInt(kKey, 7);
    }
    auto store = engine::PrefStore::OpenFile(path);
    if (store->GetInt(kKey) != 7) state.SkipWithError("value not loaded");
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(kKey, 0));
}
BENCHMARK(BM_StoreGetCached);

} // namespace
