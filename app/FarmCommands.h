#pragma once

namespace app {

// `job start FIELD` and `job done STATUS`: a machine's part at a field, for scripts.
void RegisterFarmCommands();

} // namespace app
