#pragma once
#include "platform/engine/PrefStore.h"

#include <memory>
#include <string>
#include "platform/engine/ProcessState.h"

namespace engine {

// The process-wide preference store the game talks to. The executable hands it the file store it
// opened; until then (and in tests that set none) a store in memory stands in, so a call never
// finds nothing behind it.
class PlayerPrefs {
public:
    // Non-owning; the caller keeps `store` alive while it is in use. Null goes back to the
    // in-memory stand-in.
    static void Use(PrefStore* store);
    static PrefStore& Store();

    static int GetInt(const std::string& key, int def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(const std::string& key, float def = 0.f) { return Store().GetFloat(key, def); }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        return Store().GetString(key, def);
    }
    static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
    static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    // Every set is already committed when it returns; kept for callers that save at checkpoints.
    static void Save() {}

    // Forgets the store in use and drops the in-memory stand-in (tests).
    static void ResetStatics();
    static inline const bool registered_ = ProcessState::Register("PlayerPrefs", &PlayerPrefs::ResetStatics);

private:
    static inline PrefStore* current_ = nullptr;
    static inline std::unique_ptr<PrefStore> standIn_;
};

} // namespace engine
