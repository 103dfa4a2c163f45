#pragma once
// Objects of the kit that others find by name: the garage and the network lobby look each other up.
namespace racing {

// The object carrying the lobby manager: the garage makes one from the template of the same name
// when none exists, and it is kept across scene loads.
inline constexpr const char* kNetworkManager = "Network Manager";
inline constexpr const char* kNetworkManagerTemplate = "Network Manager";
// The garage's manager object, which the lobby looks up.
inline constexpr const char* kGarageManager = "Garage Manager";
// The object inside the garage's multiplayer window that the lobby's interface is built into.
inline constexpr const char* kLobbyPlace = "Lobby Place";

} // namespace racing
