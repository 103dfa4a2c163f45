/*
 * Each frame this asks whether the driven tractor, which is its own parent object, is reversing
 * slowly without a machine towards an unlocked, active one. A yes resets a timer, and the chase
 * camera looks behind until the timer passes HoldSeconds or a machine is attached.
 */
#include "farm/machinery/ReversingLook.h"

#include "farm/gameplay/Keys.h"
#include "farm/machinery/MachineJob.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

void ReversingLook::Start() {
    if (!vehicleCam) vehicleCam = gameObject()->world().FindObjectOfType<engine::VehicleCamera>();
}

engine::VehicleController* ReversingLook::Tractor() const {
    engine::Transform* parent = transform()->parent();
    auto* tractor = parent ? parent->gameObject()->GetComponent<engine::VehicleController>() : nullptr;
    // Only the tractor being driven moves the camera.
    if (!tractor || !tractor->isActiveAndEnabled()) return nullptr;
    if (GM && GM->Player && GM->Player.get() != tractor->gameObject()) return nullptr;
    return tractor;
}

bool ReversingLook::BackingUpToAMachine() const {
    engine::VehicleController* tractor = Tractor();
    if (!tractor || !GM || keys::MachineAttached.Get() == 1) return false;
    if (tractor->direction >= 0 || tractor->neutralGear || tractor->speed > SlowSpeed) return false;
    const engine::Vector3 at = tractor->transform()->position();
    const engine::Vector3 ahead = tractor->transform()->forward();
    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::selling}) {
        engine::GameObject* go = GM->MachineOf(job);
        auto* machine = go ? go->GetComponent<MachineJob>() : nullptr;
        if (!machine || !machine->Unlocked || !go->activeInHierarchy()) continue;
        const engine::Vector3 to = go->transform()->position() - at;
        // A negative dot product means behind: facing (0, 0, 1) with a machine 5 m back gives -5,
        // and 5 is within the default Range of 14.
        if (to.magnitude() <= Range && engine::Vector3::Dot(to, ahead) < 0) return true;
    }
    return false;
}

void ReversingLook::Update() {
    if (BackingUpToAMachine()) since_ = 0;
    else since_ += engine::Time::deltaTime();
    const bool look = since_ <= HoldSeconds && keys::MachineAttached.Get() != 1;
    // While looking, the flag is written again each frame; the look ahead is written once, on the
    // change, and lookBehind is then left alone.
    if (look == looking_ && !look) return;
    looking_ = look;
    if (vehicleCam) vehicleCam->lookBehind = look;
}

} // namespace farm
