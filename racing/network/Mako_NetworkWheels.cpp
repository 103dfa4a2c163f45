/*
 * Poses a remote car's wheels each frame from the values in Mako_SyncData. Awake records the rest
 * angles, and Update steers the front pivots around them and rolls the front models and rear
 * wheels by one common spin.
 */
#include "racing/network/Mako_NetworkWheels.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "racing/network/Mako_SyncData.h"

namespace racing {

namespace {
constexpr float kSteerSmoothing = 0.07f; // seconds
constexpr float kSpinPerRPM = 5;         // degrees per second per RPM, as the wheels are drawn
} // namespace

void Mako_NetworkWheels::Awake() {
    if (!syncVars) syncVars = engine::Ref<Mako_SyncData>(GetComponentInParent<Mako_SyncData>());
    fWRotation.clear();
    rWRotation.clear();
    // An empty slot still gets an entry, so index i means the same wheel in both lists.
    for (auto& w : frontWheels) fWRotation.push_back(w ? w->localEulerAngles() : engine::Vector3{});
    for (auto& w : rearWheels) rWRotation.push_back(w ? w->localEulerAngles() : engine::Vector3{});
}

bool Mako_NetworkWheels::Remote() const {
    return syncVars && syncVars->session() && !syncVars->isLocalPlayer();
}

void Mako_NetworkWheels::Update() {
    if (!Remote()) return;
    const float dt = gameObject()->world().time.deltaTime;
    // The finite test has to come first, because std::clamp passes NaN through.
    const float steer = std::isfinite(syncVars->horizontalInput) ? std::clamp(syncVars->horizontalInput, -1.f, 1.f) : 0.f;
    const float rpm = std::isfinite(syncVars->wheelRPM) ? syncVars->wheelRPM : 0.f;
    // At 60 RPM and a 0.02 s frame this is 6 degrees.
    const float spin = dt * rpm * kSpinPerRPM;
    for (size_t i = 0; i < frontWheels.size() && i < fWRotation.size(); ++i) {
        engine::Transform* pivot = frontWheels[i].get();
        if (!pivot) continue;
        const engine::Vector3 rest = fWRotation[i];
        // With a rest yaw of 0 and a limit of 45, half steering aims at 22.5 degrees.
        const float target = rest.y + steer * maxWheelRotation;
        const float yaw = engine::Mathf::SmoothDampAngle(pivot->localEulerAngles().y, target, yVelocity, kSteerSmoothing, dt);
        // The pivot keeps its own rest pitch and roll; only its yaw steers.
        pivot->SetLocalEulerAngles({rest.x, yaw, rest.z});
        if (i < frontWheelsChild.size() && frontWheelsChild[i]) frontWheelsChild[i]->Rotate({spin, 0, 0});
    }
    for (auto& w : rearWheels)
        if (w) w->Rotate({spin, 0, 0});
}

} // namespace racing
