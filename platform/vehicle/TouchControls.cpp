/*
 * Switches between the on-screen layouts and merges the controls in view into throttle, steering,
 * handbrake and horn values. Start applies the stored layout number, and ApplyLayout leaves one
 * root active. The reading methods share the list kept by Shown, which searches the tree again
 * only after a change.
 */
#include "platform/vehicle/TouchControls.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/vehicle/TouchControl.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace engine {

void TouchControls::Start() { ApplyLayout(VehicleKeys::ControlID.Get()); }

void TouchControls::ApplyLayout(int id) {
    if (id < Buttons || id > PedalsAndWheel) return;
    controlID = id;
    for (int i = 0; i < static_cast<int>(layouts.size()); ++i)
        if (GameObject* root = layouts[static_cast<size_t>(i)].get()) root->SetActive(i == id);
}

void TouchControls::ReleaseAll() {
    for (TouchControl* c : GetComponentsInChildren<TouchControl>(true)) c->ReleaseWithAnimation();
    // A layout root parented elsewhere is missed by the search above; the IsChildOf test keeps
    // controls under this object from being released twice.
    for (auto& root : layouts)
        if (GameObject* go = root.get(); go && !go->transform()->IsChildOf(transform()))
            for (TouchControl* c : go->GetComponentsInChildren<TouchControl>(true)) c->ReleaseWithAnimation();
}

const std::vector<TouchControl*>& TouchControls::Shown() const {
    std::array<const GameObject*, 4> roots{};
    for (size_t i = 0; i < layouts.size(); ++i) roots[i] = layouts[i].get();
    const std::uint64_t version = gameObject()->world().hierarchyVersion();
    // The list holds active controls only, so reusing it relies on hierarchyVersion changing on
    // activation as well as on reparenting.
    if (version == shownVersion_ && roots == shownLayouts_) return shown_;
    shownVersion_ = version;
    shownLayouts_ = roots;
    shown_ = GetComponentsInChildren<TouchControl>(false);
    for (auto& root : layouts)
        if (GameObject* go = root.get(); go && !go->transform()->IsChildOf(transform()))
            for (TouchControl* c : go->GetComponentsInChildren<TouchControl>(false)) shown_.push_back(c);
    return shown_;
}

float TouchControls::vertical() const {
    float gas = 0, brake = 0;
    for (TouchControl* c : Shown()) {
        if (c->kind == TouchControlKind::Gas || c->kind == TouchControlKind::GasPedal) gas = std::max(gas, c->output());
        if (c->kind == TouchControlKind::Brake || c->kind == TouchControlKind::BrakePedal)
            brake = std::max(brake, c->output());
    }
    // Two gas controls count as the stronger one, not their sum; gas 1 with brake 0.4 gives 0.6.
    return std::clamp(gas - brake, -1.f, 1.f);
}

float TouchControls::horizontal() const {
    float steer = 0;
    for (TouchControl* c : Shown()) {
        if (c->kind == TouchControlKind::Left) steer -= c->output();
        if (c->kind == TouchControlKind::Right) steer += c->output();
        if (c->kind == TouchControlKind::SteeringWheel) steer += c->output();
    }
    // Left and right held fully cancel to 0, while right at 0.5 plus the wheel at 0.7 is cut to 1.
    return std::clamp(steer, -1.f, 1.f);
}

float TouchControls::handbrake() const {
    float h = 0;
    for (TouchControl* c : Shown())
        if (c->kind == TouchControlKind::Handbrake) h = std::max(h, c->output());
    return h;
}

bool TouchControls::horn() const {
    for (TouchControl* c : Shown())
        if (c->kind == TouchControlKind::Horn && c->pressed) return true;
    return false;
}

} // namespace engine
