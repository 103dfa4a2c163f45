#pragma once
// The kit's play scenes: one per race (its index followed by its name) and the open world. Each is
// the race's ground and track with the player's car on the start line, the level manager and a way
// back to the garage.
#include "platform/engine/World.h"
#include "scenes/RacingData.h"

namespace racing {

void BuildRaceScene(engine::World& world, const RaceEntry& race, bool openWorld);

} // namespace racing
