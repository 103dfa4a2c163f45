#pragma once
// The kit's networked behaviours as the network layer knows them: their synchronised values, the
// command identifiers (part of the wire format) and the server's rules for cars. Client and server
// register the same list, in the same order, so their behaviour hashes match.
#include <cstdint>
#include <string>

namespace engine {
class NetSession;
}

namespace racing {

inline constexpr std::int32_t CmdHorizontalValue = -1359161954;
inline constexpr std::int32_t CmdVerticalValue = -95418932;
inline constexpr std::int32_t CmdGearStringValue = -1993835326;
inline constexpr std::int32_t CmdWheelRPMValue = 1051094894;
inline constexpr std::int32_t CmdTellServerMyIdentity = 439634388;

inline constexpr const char* kPlayerNameBehaviour = "Mako_PlayerName";
inline constexpr const char* kSyncDataBehaviour = "Mako_SyncData";

// The name a spawned car template has until its first frame.
inline constexpr const char* kSpawnedCarName = "Networked Player Car (0)(Clone)";

// Wheel speed is kept within what a car's wheel can turn; inputs within -1..1.
inline constexpr float kMaxWheelRPM = 20000;

// "Player " + the car's network id: the one name every peer gives the car.
std::string CarName(std::uint32_t netId);

// Registers both behaviours and the five commands (once); returns true to initialise a static.
bool RegisterRacingNetwork();

// The server's side (installed on every session): a car's name is the server's, set at spawn;
// CmdTellServerMyIdentity only asks for it again.
void SetUpRacingSession(engine::NetSession& session);

} // namespace racing
