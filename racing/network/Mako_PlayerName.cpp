/*
 * Names the car object through SetIdentity, which the local player's start, an arriving name and
 * Update can each trigger. The local car builds its name from its network id; other copies wait
 * for playerName.
 */
#include "racing/network/Mako_PlayerName.h"

#include "platform/engine/Engine.h"

namespace racing {

void Mako_PlayerName::Awake() {
    myTransform = engine::Ref<engine::Transform>(transform());
}

void Mako_PlayerName::OnStartLocalPlayer() {
    GetNetworkIdentity();
    SetIdentity();
}

void Mako_PlayerName::GetNetworkIdentity() {
    if (!session()) {
        engine::Debug::LogWarning("racing: a car's name was asked for without a network session");
        return;
    }
    playerNetID = netId();
    SendCommand(CmdTellServerMyIdentity, MakeUniqueIdentity());
}

std::string Mako_PlayerName::MakeUniqueIdentity() const {
    // playerNetID is 0 until GetNetworkIdentity has run, so the live id stands in.
    return CarName(playerNetID ? playerNetID : netId());
}

void Mako_PlayerName::SetIdentity() {
    if (!myTransform) return;
    std::string& name = myTransform->gameObject()->name;
    if (isLocalPlayer()) name = MakeUniqueIdentity();
    else if (!playerName.empty()) name = playerName;
}

void Mako_PlayerName::Update() {
    if (!session() || !myTransform) return;
    const std::string& name = myTransform->gameObject()->name;
    // Retries each frame while the object is unnamed or has its spawn name, as playerName may
    // still be empty.
    if (name.empty() || name == kSpawnedCarName) SetIdentity();
}

void Mako_PlayerName::OnValuesChanged(std::uint32_t mask) {
    if (!(mask & 1)) return;
    playerName = TextValue(0, playerName);
    if (!isLocalPlayer()) SetIdentity();
}

} // namespace racing
