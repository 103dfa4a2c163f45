#pragma once
// Stored numbers that index the records, read checked: another build (with more races or cars) or
// a hand-edited store can leave a value outside the record, so such a value reads as a safe one and
// is logged once per key for the run.
#include <set>
#include <string>

#include "platform/engine/PrefKey.h"
#include "platform/engine/ProcessState.h"

namespace racing {

class StoredValues {
public:
    // An index into `count` entries; one outside [0, count) reads as 0.
    static int Index(const engine::IntKey& key, int count);
    // A lap (or racer) count; outside [1, limit] it is clamped into it. Absent: `whenAbsent`.
    static int Count(const engine::IntKey& key, int whenAbsent, int limit);

    static void ResetStatics() { logged_.clear(); }
    static bool LoggedNothing() { return logged_.empty(); }

private:
    static void LogOnce(const std::string& key, const std::string& line);
    static inline std::set<std::string> logged_;
    static inline const bool registered_ = engine::ProcessState::Register("StoredValues", &StoredValues::ResetStatics);
};

} // namespace racing
