#pragma once
// Hitching is not blind: while the tractor backs up slowly towards a machine it can pull, the chase
// camera looks behind it, and it looks ahead again a moment after the tractor stops backing up or
// the machine is on.
#include "farm/gameplay/GameManager.h"
#include "platform/engine/Engine.h"

namespace engine {
class VehicleCamera;
class VehicleController;
} // namespace engine

namespace farm {

class ReversingLook final : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::Ref<engine::VehicleCamera> vehicleCam; // found when unset
    float Range = 14;         // metres from the tractor to a machine behind it
    float SlowSpeed = 8;      // km/h: backing up faster than this is not hitching
    float HoldSeconds = 1;    // keeps looking behind this long after the reason has gone

    // True while the camera is told to look behind.
    bool lookingBehind() const { return looking_; }
    // A machine the tractor could hitch lies behind it within Range while it backs up slowly.
    bool BackingUpToAMachine() const;

    void Start() override;
    void Update() override;

private:
    engine::VehicleController* Tractor() const;
    bool looking_ = false;
    float since_ = 1e9f;
};

} // namespace farm
