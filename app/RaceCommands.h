#pragma once
#include "app/ScriptRunner.h"

namespace app {

// `race autodrive on|off` (the computer drives the player's car in the races that follow) and
// `race finished SECONDS` (waits until every racer of the race has finished); print shows a race
// manager's racers.
void RegisterRaceCommands(CommandTable& table);

} // namespace app
