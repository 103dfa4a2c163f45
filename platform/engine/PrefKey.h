#pragma once
// A stored value's key as one definition: its text, its kind and the value a reader assumes when it
// is absent. Games and packages define their keys with these once and read and write only through
// them. Composite keys (a prefix followed directly by a number or a name) come from ComposeKey,
// through KeyFamily.
#include <cmath>
#include <string>
#include <string_view>

#include "platform/engine/PlayerPrefs.h"

namespace engine {

inline std::string ComposeKey(std::string_view prefix, std::string_view suffix) {
    std::string key(prefix);
    key += suffix;
    return key;
}
inline std::string ComposeKey(std::string_view prefix, int number) { return ComposeKey(prefix, std::to_string(number)); }

struct IntKey {
    std::string text;
    int absent = 0;
    int Get() const { return PlayerPrefs::GetInt(text, absent); }
    int Get(int whenAbsent) const { return PlayerPrefs::GetInt(text, whenAbsent); }
    void Set(int v) const { PlayerPrefs::SetInt(text, v); }
};

// A stored float that is not finite (NaN, an infinity, or a number too large for a float, which
// reads back as one) counts as absent: no game number is meant to be one. Nor is one ever stored.
struct FloatKey {
    std::string text;
    float absent = 0.f;
    float Get() const { return Get(absent); }
    float Get(float whenAbsent) const {
        const float v = PlayerPrefs::GetFloat(text, whenAbsent);
        return std::isfinite(v) ? v : whenAbsent;
    }
    void Set(float v) const {
        if (std::isfinite(v)) PlayerPrefs::SetFloat(text, v);
    }
};

struct TextKey {
    std::string text;
    std::string absent;
    std::string Get() const { return PlayerPrefs::GetString(text, absent); }
    void Set(const std::string& v) const { PlayerPrefs::SetString(text, v); }
};

// A boolean kept as the texts "true"/"false".
struct TextFlagKey {
    std::string text;
    bool absent = false;
    bool Get() const { return PlayerPrefs::GetString(text, absent ? "true" : "false") == "true"; }
    void Set(bool v) const { PlayerPrefs::SetString(text, v ? "true" : "false"); }
};

// Keys made of a prefix and a suffix; every member of a family shares the prefix's absent value.
template <class K>
struct KeyFamily {
    std::string prefix;
    decltype(K::absent) absent{};
    K operator()(std::string_view suffix) const { return K{ComposeKey(prefix, suffix), absent}; }
    K operator()(int number) const { return K{ComposeKey(prefix, number), absent}; }
};

} // namespace engine
