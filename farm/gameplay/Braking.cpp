#include "farm/gameplay/Braking.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

namespace {

// Keeps the driver's pedal off the vehicle for as long as the routine's frame lives, also when the
// routine is stopped half-way; otherwise a held pedal pushes the body back up to speed.
class DriveInputHold {
public:
    explicit DriveInputHold(engine::Rigidbody* body)
        : vehicle_(body ? body->gameObject()->GetComponent<engine::VehicleController>() : nullptr) {
        if (vehicle_) vehicle_->HoldDriveInput(true);
    }
    ~DriveInputHold() {
        if (vehicle_) vehicle_->HoldDriveInput(false);
    }
    DriveInputHold(const DriveInputHold&) = delete;
    DriveInputHold& operator=(const DriveInputHold&) = delete;

private:
    engine::Ref<engine::VehicleController> vehicle_;
};

} // namespace

engine::Routine BrakeToStop(engine::Ref<engine::Rigidbody> body, std::function<bool()> keepBraking, Braking b) {
    const DriveInputHold hold(body.get());
    for (;;) {
        // Step 1: slow down while the condition holds.
        if (!body) co_return;
        if (!(body->velocity.magnitude() > b.stillSpeed && keepBraking())) break;
        body->velocity = body->velocity * b.factor;
        co_await engine::WaitForSeconds{b.interval};
        if (!body) co_return;
        // Step 2: once nearly still, stop and hold it for a moment.
        if (body->velocity.magnitude() < b.stillSpeed) {
            body->velocity = engine::Vector3::zero();
            co_await engine::WaitForSeconds{b.holdStill};
            if (!body) co_return;
            body->isKinematic = true;
            co_await engine::WaitForSeconds{b.holdKinematic};
            if (!body) co_return;
            body->isKinematic = false;
        }
    }
    // Standing, the vehicle is no longer slowed, but the pedal stays off until the condition ends:
    // a pop-up or a frozen clock must not be driven through.
    while (body && keepBraking()) co_await engine::NextFrame{};
}

} // namespace farm
