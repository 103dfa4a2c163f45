#pragma once
#include "app/ScriptRunner.h"

namespace app {

// net host, join, ready, start, wait, stats, cars, loss and leave (net online and offline keep
// working): networked matches for scripts. Add after the core commands, whose net it replaces.
void RegisterNetCommands(CommandTable& table);

} // namespace app
