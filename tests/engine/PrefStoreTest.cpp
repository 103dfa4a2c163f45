// Behaviour of the preference store's API, on both backends, and of the PlayerPrefs facade.
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/PrefStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using engine::PrefKind;
using engine::PrefStore;

namespace {

// Checks one set of store rules against both an in-memory store and an SQLite file, then the
// default save path and the static PlayerPrefs calls. The parameterized tests write through
// store(), call Reopen(), and assert again, so on the file backend the later checks see what was
// really saved. The path test changes environment variables and puts them back. The PlayerPrefs
// tests share process-wide state, which is reset after each one.
enum class Backend { Memory, File };

// Runs each test on a fresh store of the chosen backend. Reopen() drops the store and opens the
// same file again (a no-op in memory), so persistence is checked by the same assertions.
class PrefStoreApiTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::File) {
            // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer; tmpl then
            // holds the real folder name.
            std::string tmpl = (fs::temp_directory_path() / "prefstore-XXXXXX").string();
            ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
            dir_ = tmpl;
            path_ = (dir_ / "prefs.sqlite3").string();
            store_ = PrefStore::OpenFile(path_);
            // A store that fell back to memory has an empty path, so this stops a File run from
            // passing without touching a file.
            ASSERT_EQ(store_->Path(), path_);
        } else {
            store_ = PrefStore::OpenMemory();
        }
    }
    void TearDown() override {
        // The store is closed before its folder goes. In a Memory run dir_ stays empty and nothing
        // is removed.
        store_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void Reopen() {
        if (GetParam() == Backend::Memory) return;
        // Must come before OpenFile: a plain assignment would open the file while the old store
        // still held it, and a second open of a store in use runs from memory.
        store_.reset();
        store_ = PrefStore::OpenFile(path_);
    }
    // The reference dies with Reopen(), so tests call this afresh instead of keeping the result.
    PrefStore& store() { return *store_; }

    fs::path dir_;
    std::string path_;
    std::unique_ptr<PrefStore> store_;
};

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::File ? "File" : "Memory";
}

// Compares floats by bit pattern, because == would call NaN unequal to itself and 0.f equal to
// -0.f, whose bits are 0 and 0x80000000.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// None of the three defaults is stored by a case below, so getting one back can only mean that the
// get found no value of its kind.
constexpr int kIntDef = -12345;
constexpr float kFloatDef = -0.5f;
const std::string kStringDef = "default";

// What the three typed gets of key "k" give after `act`; nullopt means "the default".
struct KindCase {
    const char* name;
    std::function<void(PrefStore&)> act;
    // At most one of the three is set in a case, since a key holds one kind at a time; all three
    // empty means the key must be absent.
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
};

TEST_P(PrefStoreApiTest, TypedGetsGiveValueOnlyForTheKindStored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<KindCase> cases = {
        {"missing", [](PrefStore&) {}, {}, {}, {}},
        {"int", [](PrefStore& s) { s.SetInt("k", 42); }, 42, {}, {}},
        {"int min", [](PrefStore& s) { s.SetInt("k", std::numeric_limits<int>::min()); },
         std::numeric_limits<int>::min(), {}, {}},
        {"int max", [](PrefStore& s) { s.SetInt("k", std::numeric_limits<int>::max()); },
         std::numeric_limits<int>::max(), {}, {}},
        {"float", [](PrefStore& s) { s.SetFloat("k", 0.1f); }, {}, 0.1f, {}},
        {"float zero is not int zero", [](PrefStore& s) { s.SetFloat("k", 0.f); }, {}, 0.f, {}},
        {"float denormal", [](PrefStore& s) { s.SetFloat("k", 1e-40f); }, {}, 1e-40f, {}},
        {"float infinity", [&](PrefStore& s) { s.SetFloat("k", -inf); }, {}, -inf, {}},
        {"float nan", [&](PrefStore& s) { s.SetFloat("k", nan); }, {}, nan, {}},
        {"zero then minus zero", [](PrefStore& s) { s.SetFloat("k", 0.f); s.SetFloat("k", -0.f); }, {}, -0.f, {}},
        {"text", [](PrefStore& s) { s.SetString("k", "42"); }, {}, {}, "42"},
        {"empty text", [](PrefStore& s) { s.SetString("k", ""); }, {}, {}, ""},
        {"int replaced by float", [](PrefStore& s) { s.SetInt("k", 1); s.SetFloat("k", 1.f); }, {}, 1.f, {}},
        {"float replaced by text", [](PrefStore& s) { s.SetFloat("k", 2.f); s.SetString("k", "2"); }, {}, {}, "2"},
        {"text replaced by int", [](PrefStore& s) { s.SetString("k", "x"); s.SetInt("k", 3); }, 3, {}, {}},
        {"same value set twice", [](PrefStore& s) { s.SetInt("k", 5); s.SetInt("k", 5); }, 5, {}, {}},
        {"deleted", [](PrefStore& s) { s.SetInt("k", 7); s.DeleteKey("k"); }, {}, {}, {}},
        {"deleted then set again", [](PrefStore& s) { s.SetInt("k", 7); s.DeleteKey("k"); s.SetString("k", "b"); },
         {}, {}, "b"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the key "k", so a value left by the previous case would break "missing".
        store().DeleteAll();
        c.act(store());
        // The first pass reads the store that took the sets; the Reopen() at its end makes the
        // second read the file. The last Reopen() just leaves an open store for the next case.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "as set" : "after reopen");
            // Tests whether an optional is filled, not its value: a stored 0.f or "" still counts
            // as present.
            EXPECT_EQ(store().HasKey("k"), c.asInt || c.asFloat || c.asString);
            EXPECT_EQ(store().GetInt("k", kIntDef), c.asInt.value_or(kIntDef));
            EXPECT_EQ(Bits(store().GetFloat("k", kFloatDef)), Bits(c.asFloat.value_or(kFloatDef)));
            EXPECT_EQ(store().GetString("k", kStringDef), c.asString.value_or(kStringDef));
            Reopen();
        }
    }
}

TEST_P(PrefStoreApiTest, DeleteKeyAndDeleteAllRemoveOnlyWhatTheySay) {
    store().SetInt("a", 1);
    store().SetFloat("b", 2.f);
    store().SetString("c", "3");
    store().DeleteKey("b");
    // Deleting an absent key must do nothing, so "a" and "c" are still expected below.
    store().DeleteKey("never-set");
    Reopen();
    EXPECT_TRUE(store().HasKey("a"));
    EXPECT_FALSE(store().HasKey("b"));
    EXPECT_EQ(store().GetString("c"), "3");

    store().DeleteAll();
    EXPECT_TRUE(store().List().empty());
    store().SetInt("after", 9); // the store goes on working after a wipe
    Reopen();
    // A count of one after reopening shows that the wipe reached the file too: "a" and "c" did not
    // come back.
    ASSERT_EQ(store().List().size(), 1u);
    EXPECT_EQ(store().GetInt("after"), 9);
}

TEST_P(PrefStoreApiTest, ListIsSortedByKeyAndFormatsValuesAsText) {
    store().SetString("b", "two words");
    store().SetFloat("a.b", 0.1f);
    store().SetInt("B", -7);
    store().SetFloat("a", 2.5f);
    store().SetInt("", 0);
    store().SetFloat("tiny", 1e-40f);
    Reopen();

    const auto list = store().List();
    std::vector<std::string> keys;
    for (const auto& e : list) keys.push_back(e.key);
    // The order is by byte, not by alphabet: "B" (0x42) precedes "a" (0x61), and "a" precedes the
    // longer "a.b".
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "a.b", "b", "tiny"}));

    auto entry = [&](const std::string& key) {
        for (const auto& e : list)
            if (e.key == key) return e;
        // A missing key fails the test here, and the blank entry lets the remaining checks run.
        ADD_FAILURE() << "no entry " << key;
        return engine::PrefEntry{};
    };
    EXPECT_EQ(entry("B").kind, PrefKind::Int);
    EXPECT_EQ(entry("B").value, "-7");
    EXPECT_EQ(entry("a").kind, PrefKind::Float);
    EXPECT_EQ(entry("a").value, "2.5");
    // 0.1f is really 0.10000000149..., which nine significant digits show as 0.100000001. Nine are
    // enough to tell any two floats apart, while "2.5" above shows that no zeros are padded on.
    EXPECT_EQ(entry("a.b").value, "0.100000001");
    EXPECT_EQ(entry("b").kind, PrefKind::Text);
    EXPECT_EQ(entry("b").value, "two words");
    // Float text must read back to the very same float.
    EXPECT_EQ(Bits(std::strtof(entry("tiny").value.c_str(), nullptr)), Bits(1e-40f));
}

TEST_P(PrefStoreApiTest, HostileKeysAndValuesRoundTripUnchanged) {
    // The length 10 given for the nul text keeps the zero byte and the six characters after it;
    // without it the string would end at "nul".
    const std::vector<std::string> texts = {
        "it's",
        "\"double\" and 'single'",
        "a;b;c",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "Traktör 🚜 草 ñ",
        "",
        std::string("nul\0inside", 10),
        "%s%n%d ?1 :key @v $v",
        "\xff\xfe not utf-8",
        std::string(100000, 'z'),
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each text serves once as a key and once as a value under a plain key, so a failure tells
        // which side was mangled.
        store().SetString(texts[i], texts[i]);
        store().SetString("value." + std::to_string(i), texts[i]);
    }
    Reopen();
    // 11 texts give 22 entries; fewer would mean that two keys had merged or one was lost.
    EXPECT_EQ(store().List().size(), texts.size() * 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store().GetString(texts[i], "missing"), texts[i]);
        EXPECT_EQ(store().GetString("value." + std::to_string(i), "missing"), texts[i]);
    }
    store().DeleteKey("'); DROP TABLE prefs; --");
    // A set that survives reopening shows the table is still there after deleting the key that
    // spells out a DROP.
    store().SetInt("still", 1);
    Reopen();
    EXPECT_FALSE(store().HasKey("'); DROP TABLE prefs; --"));
    EXPECT_EQ(store().GetInt("still"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefStoreApiTest, ::testing::Values(Backend::Memory, Backend::File),
                         BackendName);

TEST(PrefStoreDefaultPath, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset, so the path is built from HOME.
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/tractorfarm/prefs.sqlite3"},
        {nullptr, "/home/p", "/home/p/.local/share/tractorfarm/prefs.sqlite3"},
        {"", "/home/p", "/home/p/.local/share/tractorfarm/prefs.sqlite3"},
        {"relative/dir", "/home/p", "/home/p/.local/share/tractorfarm/prefs.sqlite3"},
    };
    // Copies the value, since the pointer from getenv may not stay valid once setenv changes the
    // variable.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto oldXdg = saved("XDG_DATA_HOME");
    const auto oldHome = saved("HOME");
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1); else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT, not ASSERT: a failure must not leave the function before the environment is
        // restored below.
        EXPECT_EQ(PrefStore::DefaultPath(), c.expected) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
    // A variable that was unset is unset again, not left as an empty string.
    if (oldXdg) setenv("XDG_DATA_HOME", oldXdg->c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", oldHome->c_str(), 1); else unsetenv("HOME");
}

class PlayerPrefsTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetProcessState(); }
};

TEST_F(PlayerPrefsTest, WithoutAStoreAStandInKeepsValuesForTheRun) {
    PlayerPrefs::SetInt("coins", 10);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("name", "Ada");
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 10);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
    // "volume" holds a float, so an int get gives the default, as it does on a store.
    EXPECT_EQ(PlayerPrefs::GetInt("volume", 3), 3);
    PlayerPrefs::DeleteKey("coins");
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));

    // Set again after the wipe, so that its absence below is the work of ResetStatics and not of
    // DeleteAll.
    PlayerPrefs::SetInt("coins", 1);
    PlayerPrefs::ResetStatics();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

TEST_F(PlayerPrefsTest, ForwardsToTheStoreInUseAndBackToTheStandIn) {
    PlayerPrefs::SetInt("where", 1); // lands in the stand-in
    auto store = PrefStore::OpenMemory();
    // Use gets a bare pointer and the test keeps ownership, so the store must outlive its time in
    // use.
    PlayerPrefs::Use(store.get());
    EXPECT_EQ(&PlayerPrefs::Store(), store.get());
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetInt("where", 2);
    EXPECT_EQ(store->GetInt("where"), 2);

    PlayerPrefs::Use(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

} // namespace
