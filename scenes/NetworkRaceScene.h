#pragma once
// The networked play scene: a race track with a grid of spawn slots, a follow camera and the gear
// label; the network spawns the cars into it (racing::NetworkRaceCars).
#include "platform/engine/World.h"

#include <string>

namespace racing {

// The lobby's settings ("session" and "lobby" of data/racing/network.json).
struct LobbySettings {
    std::string playScene, joinAddress, matchmaker, description;
    int port = 7777, maxPlayers = 8, tickRate = 30, timeoutMs = 5000;
};
LobbySettings ReadLobbySettings();

// Registers the scene under the name in data/racing/network.json at `buildIndex`.
void RegisterNetworkRaceScene(engine::World& world, int buildIndex);

} // namespace racing
