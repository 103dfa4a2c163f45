/*
 * Keeps one process-wide list of named reset callbacks, filled by Register and walked in insertion
 * order by ResetAll and Names.
 */
#include "platform/engine/ProcessState.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {
struct Entry {
    std::string name;
    ProcessState::Reset reset;
};
// Function-local so registrations from other translation units' static initialisers find it built.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

bool ProcessState::Register(const char* name, Reset reset) {
    auto& entries = Entries();
    // A repeated name keeps its first callback. A null reset is dropped, since ResetAll calls each
    // entry without a check.
    bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    if (!known && reset) entries.push_back({name, reset});
    return true;
}

void ProcessState::ResetAll() {
    for (const Entry& e : Entries()) e.reset();
}

std::vector<std::string> ProcessState::Names() {
    std::vector<std::string> out;
    for (const Entry& e : Entries()) out.push_back(e.name);
    return out;
}

} // namespace engine
