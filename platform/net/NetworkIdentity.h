#pragma once
// Marks a scene object as a networked car: which network object it is and who drives it. The world's
// NetSystem puts one on every car it spawns for the session.
#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {

class NetSession;
class NetSystem;

class NetworkIdentity : public Component {
public:
    std::uint32_t netId = 0;
    std::uint32_t owner = 0; // connection id of the driving player
    std::uint32_t car = 0;   // the car the player chose

    // The world's open session; null in a game that is not networked.
    NetSession* session() const;
    NetSystem* net() const;
    // This process drives the car (false without a session).
    bool isLocalPlayer() const;
    // This process is the match's host.
    bool isServer() const;
};

} // namespace engine
