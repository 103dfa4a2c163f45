#include "farm/presentation/DisableIt.h"

#include "farm/fields/FarmerAnimation.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/ShowObjects.h"

namespace farm {

void DisableIt::Start() {
    started_ = true;
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    if (!DisableWhole) {
        DistanceOffset = FarmersDistance;
        Farmers.clear();
        for (FarmerAnimation* farmer : GetComponentsInChildren<FarmerAnimation>(true)) Farmers.emplace_back(farmer);
    }
    Arm();
}

// One chain of checks at a time, also when switched off and on again within a period.
void DisableIt::Arm() {
    CancelInvoke(&DisableIt::CheckDistance);
    Invoke(&DisableIt::CheckDistance, CheckSeconds);
}

void DisableIt::OnEnable() {
    if (started_) Arm();
}

void DisableIt::CheckDistance() {
    // Switched off, or its holder hidden: no further checks until it is on again.
    if (!isActiveAndEnabled()) return;
    Invoke(&DisableIt::CheckDistance, CheckSeconds);
    if (!GM) return;
    const int id = GameManager::selectedVehicleID;
    if (id < 0 || id >= static_cast<int>(GM->Vehicles.size()) || !GM->Vehicles[id]) return;
    const float d = engine::Vector3::Distance(transform()->position(), GM->Vehicles[id]->transform()->position());
    near_ = !(d > DistanceOffset);
    if (DisableWhole) {
        for (engine::Transform* child : transform()->children()) child->gameObject()->SetActive(near_);
        return;
    }
    for (auto& farmer : Farmers)
        if (farmer && Shown(farmer->gameObject()) != near_) farmer->gameObject()->SetActive(near_);
}

} // namespace farm
