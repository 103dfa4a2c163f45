#pragma once
#include <string>
#include <vector>

namespace app {

// `tractorfarm matchmaker --port N [--address A] [--expire S]`: runs the match list service until
// interrupted. Returns the exit status.
int RunMatchmaker(const std::vector<std::string>& args);

} // namespace app
