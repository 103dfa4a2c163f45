#pragma once
// The networked play scene: a race track with a grid of spawn slots, a follow camera and the gear
// label; the network spawns the cars into it (racing::NetworkRaceCars).
#include "platform/engine/World.h"

namespace racing {

// Registers the scene under the name in data/racing/network.json at `buildIndex`.
void RegisterNetworkRaceScene(engine::World& world, int buildIndex);

} // namespace racing
