#pragma once
// Distance culling of the farm's workers and animals: every CheckSeconds it hides what is below it
// while the driven vehicle is farther than DistanceOffset, and shows it again once it is near.
// Workers (the default) are hidden one by one within FarmersDistance; with DisableWhole every direct
// child is hidden instead (the pasture's animals). Its field switches it off when the field's
// status hides the workers; switched on again, it checks again.
#include <vector>

#include "farm/fields/FarmersCulling.h"
#include "platform/engine/Engine.h"

namespace farm {

class GameManager;
class FarmerAnimation;

class DisableIt final : public FarmersCulling {
public:
    engine::Ref<GameManager> GM;
    std::vector<engine::Ref<FarmerAnimation>> Farmers;
    bool DisableWhole = false;
    float DistanceOffset = 80;
    // The workers' distance (DistanceOffset is set to it unless DisableWhole) and the time between checks.
    float FarmersDistance = 50;
    float CheckSeconds = 2;

    void Start() override;
    void OnEnable() override;
    void CheckDistance();
    // Whether what it culls is shown now (for tests and scripts).
    bool Near() const { return near_; }

private:
    bool started_ = false;
    bool near_ = true;
    void Arm();
};

} // namespace farm
