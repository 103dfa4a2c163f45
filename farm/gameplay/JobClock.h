#pragma once
// Starting a field's job clock, as a machine does when it arrives at a field that needs its job:
// the field becomes the current job field and the clock runs from the field's time limit.
#include <string>

namespace farm {

class GameManager;

// Does nothing while a clock already runs ("TimerStarts" 1): only one chain of ticks may run.
// Returns whether a clock was started.
bool StartJobClock(GameManager& gm, const std::string& fieldName);

} // namespace farm
