#pragma once
#include "app/ScriptRunner.h"

namespace app {

// `job start FIELD` and `job done STATUS`: a machine's part at a field, for scripts.
void RegisterFarmCommands(CommandTable& table);

} // namespace app
