/*
 * Keeps ints, floats and strings under string keys in one map in memory that all callers share.
 * What one caller sets the next one reads, until the key is deleted, the map is cleared or the
 * process ends.
 */
#pragma once
// Stand-in for platform/engine/PlayerPrefs.h (same calls), kept in memory. Delete on merging the store.
#include <string>
#include <unordered_map>
#include <variant>

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int def = 0) {
        auto it = values().find(key);
        if (it == values().end()) return def;
        // The stored type must match exactly, as nothing is converted: after SetInt("k", 3),
        // GetFloat("k", 1.5f) returns 1.5.
        if (auto* v = std::get_if<int>(&it->second)) return *v;
        return def;
    }
    static float GetFloat(const std::string& key, float def = 0.f) {
        auto it = values().find(key);
        if (it == values().end()) return def;
        if (auto* v = std::get_if<float>(&it->second)) return *v;
        return def;
    }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        auto it = values().find(key);
        if (it == values().end()) return def;
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
        return def;
    }
    // Replaces the old value together with its type, so a SetFloat on the same key later makes
    // GetInt return its default.
    static void SetInt(const std::string& key, int value) { values()[key] = value; }
    static void SetFloat(const std::string& key, float value) { values()[key] = value; }
    static void SetString(const std::string& key, const std::string& value) { values()[key] = value; }
    static bool HasKey(const std::string& key) { return values().count(key) != 0; }
    static void DeleteKey(const std::string& key) { values().erase(key); }
    static void DeleteAll() { values().clear(); }
    static void Save() {}
    static void ResetStatics() { values().clear(); }

private:
    using Value = std::variant<int, float, std::string>;
    // Built on first use, so static initialisers in other source files can already call the store.
    static std::unordered_map<std::string, Value>& values() {
        static std::unordered_map<std::string, Value> v;
        return v;
    }
};

} // namespace engine
