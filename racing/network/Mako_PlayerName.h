#pragma once
// Gives every networked car the same name on every peer: "Player " + its network id. The server
// sets the synchronised name when it spawns the car; the driving player's process names its own car
// and asks the server for it; every other peer takes the name that arrives.
#include <string>

#include "platform/engine/Object.h"
#include "platform/net/NetworkBehaviour.h"
#include "racing/network/RacingNetwork.h"

namespace engine {
class Transform;
}

namespace racing {

class Mako_PlayerName : public engine::NetworkBehaviour {
public:
    static inline const bool registered_ = RegisterRacingNetwork();

    std::string playerName;       // synchronised
    std::uint32_t playerNetID = 0;
    engine::Ref<engine::Transform> myTransform;

    Mako_PlayerName() : NetworkBehaviour(kPlayerNameBehaviour) {}

    void Awake() override;
    void Update() override;
    void OnStartLocalPlayer() override;
    void OnValuesChanged(std::uint32_t mask) override;

    void GetNetworkIdentity();
    void SetIdentity();
    std::string MakeUniqueIdentity() const;
};

} // namespace racing
