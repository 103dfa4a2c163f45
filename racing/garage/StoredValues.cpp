/*
 * Range checks for numbers read from storage: both readers replace an unusable value with one
 * inside the range, and share one set of logged keys, so a key read again and again warns once.
 */
#include "racing/garage/StoredValues.h"

#include <algorithm>

#include "platform/engine/Debug.h"

namespace racing {

void StoredValues::LogOnce(const std::string& key, const std::string& line) {
    if (logged_.insert(key).second) engine::Debug::LogWarning(line);
}

int StoredValues::Index(const engine::IntKey& key, int count) {
    const int v = key.Get(0);
    if (v >= 0 && v < count) return v;
    LogOnce(key.text, "racing: stored \"" + key.text + "\" = " + std::to_string(v) + " is outside 0.." +
                          std::to_string(count - 1) + "; reading 0");
    return 0;
}

int StoredValues::Count(const engine::IntKey& key, int whenAbsent, int limit) {
    // Keeps std::clamp's bounds in order when limit is 0 or less. With limit 3, a stored 7 reads
    // as 3 and a stored 0 as 1.
    const int top = std::max(limit, 1);
    const int v = key.Get(whenAbsent);
    if (v >= 1 && v <= top) return v;
    const int clamped = std::clamp(v, 1, top);
    LogOnce(key.text, "racing: stored \"" + key.text + "\" = " + std::to_string(v) + " is outside 1.." +
                          std::to_string(top) + "; reading " + std::to_string(clamped));
    return clamped;
}

} // namespace racing
