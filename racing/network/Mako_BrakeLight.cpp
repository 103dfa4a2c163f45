#include "racing/network/Mako_BrakeLight.h"

#include "platform/engine/Engine.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/render/MeshRenderer.h"
#include "racing/garage/RacingKeys.h"
#include "racing/network/Mako_SyncData.h"

namespace racing {

namespace {
constexpr float kOffDelay = 0.5f;
} // namespace

// In Start rather than at creation: a networked car learns whose it is just after it is made.
void Mako_BrakeLight::Start() {
    gameMode = keys::GameMode.Get();
    localPlayer = true;
    if (gameMode != keys::kMultiplayer) return;
    auto* id = GetComponentInParent<engine::NetworkIdentity>();
    if (!id || !id->session()) return; // a stale mode in a race that is not networked
    localPlayer = id->isLocalPlayer();
    if (localPlayer) return;
    if (!syncData) syncData = engine::Ref<Mako_SyncData>(GetComponentInParent<Mako_SyncData>());
    auto* renderer = GetComponent<engine::MeshRenderer>();
    brakeMaterial = renderer && renderer->sharedMaterial ? renderer->material() : nullptr;
    if (!brakeMaterial || !syncData) {
        engine::Debug::LogWarning("racing: brake light of \"" + gameObject()->name + "\" has no " +
                                  (brakeMaterial ? "synchronised input" : "material") + "; it stays as it is");
        localPlayer = true;
    }
}

void Mako_BrakeLight::Update() {
    if (localPlayer || !syncData || !brakeMaterial) return;
    if (syncData->verticalInput < 0) {
        brakeMaterial->emission = syncData->gearString == "R" ? _colorReverse : _colorBrakeOn;
    } else {
        Invoke(&Mako_BrakeLight::TurnOff, kOffDelay);
    }
}

void Mako_BrakeLight::TurnOff() {
    if (brakeMaterial) brakeMaterial->emission = _colorBrakeOff;
}

} // namespace racing
