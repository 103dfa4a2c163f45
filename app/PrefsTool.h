#pragma once
#include <string>
#include <vector>

namespace app {

// `tractorfarm prefs ...`: inspects and edits the preference store. Returns the exit status.
int RunPrefsTool(const std::vector<std::string>& args);

} // namespace app
