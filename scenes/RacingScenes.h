#pragma once
#include "platform/engine/World.h"

namespace racing {

// The kit's scenes by name: "Garage", one per race (index then name) and the open world, plus the
// kit's templates (its cars and the network manager). Bad kit data is logged and leaves only the
// garage registered, which then reports the fault when it is opened; the farm is unaffected.
void RegisterRacingScenes(engine::World& world);

} // namespace racing
