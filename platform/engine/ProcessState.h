#pragma once
// Process-wide values (static members, caches, the input state) outlive worlds. Each class holding
// some registers how to put it back to its defaults, so a test fixture or a fresh start resets
// everything with one call instead of a list that misses newcomers.
//
//     static inline const bool registered_ = engine::ProcessState::Register("Name", &ResetStatics);
//
// A class registers from its header, so wherever it is linked its reset is known.
#include <string>
#include <vector>

namespace engine {

class ProcessState {
public:
    using Reset = void (*)();
    // Adds `reset` under `name` (once per name); returns true so it can initialise a static.
    static bool Register(const char* name, Reset reset);
    // Runs every registered reset, in registration order.
    static void ResetAll();
    // Names registered so far, in registration order.
    static std::vector<std::string> Names();
};

// Every process-wide value back to its defaults.
inline void ResetProcessState() { ProcessState::ResetAll(); }

} // namespace engine
