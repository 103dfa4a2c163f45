#include "farm/gameplay/SavePosition.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::Vector3;

Vector3 SavePosition::HomePosition() const {
    return StartingPos ? StartingPos->position() : transform()->position();
}

Vector3 SavePosition::HomeEulerAngles() const {
    return StartingPos ? StartingPos->eulerAngles() : transform()->eulerAngles();
}

bool SavePosition::HangsOnTractor() const {
    if (IsHarvestor) return false;
    engine::Transform* parent = transform()->parent();
    if (parent && parent->gameObject()->GetComponentInParent<engine::VehicleController>()) return true;
    // The tractor's attach zone hangs it back in its own start, which may come after this one.
    if (keys::MachineAttached.Get() != 1 || !GM) return false;
    const auto job = JobFromName(keys::MachineName.Get());
    return job && GM->MachineOf(*job) == gameObject();
}

void SavePosition::OnEnable() {
    CancelInvoke(&SavePosition::SavePos);
    Invoke(&SavePosition::SavePos, 0.f);
}

void SavePosition::Start() {
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    if (!HangsOnTractor()) {
        // Each absent key falls back on home, the rotation included.
        const Vector3 p = HomePosition(), r = HomeEulerAngles();
        Vector3 at{keys::Xpos(ObjectName).Get(p.x), keys::Ypos(ObjectName).Get(p.y), keys::Zpos(ObjectName).Get(p.z)};
        if (GM && !GM->OnTheFarm(at)) {
            engine::Debug::LogWarning("farm: the saved place of " + gameObject()->name + " is far off the farm; it starts at home");
            at = p;
        }
        const Vector3 euler{keys::Xrot(ObjectName).Get(r.x), keys::Yrot(ObjectName).Get(r.y),
                            keys::Zrot(ObjectName).Get(r.z)};
        transform()->SetPositionAndRotation(at, engine::Quaternion::Euler(euler));
        StopMoving();
    }
    CancelInvoke(&SavePosition::SavePos);
    Invoke(&SavePosition::SavePos, 1.f);
}

void SavePosition::SavePos() {
    // One cycle per object: every caller restarts it instead of adding another.
    CancelInvoke(&SavePosition::SavePos);
    Invoke(&SavePosition::SavePos, SaveInterval);
    const Vector3 p = transform()->position(), r = transform()->eulerAngles();
    keys::Xpos(ObjectName).Set(p.x);
    keys::Ypos(ObjectName).Set(p.y);
    keys::Zpos(ObjectName).Set(p.z);
    keys::Xrot(ObjectName).Set(r.x);
    keys::Yrot(ObjectName).Set(r.y);
    keys::Zrot(ObjectName).Set(r.z);
}

void SavePosition::StopMoving() const {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->velocity = Vector3::zero();
        body->angularVelocity = Vector3::zero();
    }
}

void SavePosition::ResetPos() {
    if (!IsHarvestor) {
        // Parked colliders, as a detached machine has them: its own box meets the attach zone,
        // the boxes below it are solid again. The harvester's own box is its chassis: left alone.
        if (auto* own = GetComponent<engine::BoxCollider>()) {
            own->isTrigger = false;
            own->SetEnabled(true);
        }
        for (auto* box : gameObject()->GetComponentsInChildren<engine::BoxCollider>(true))
            if (box->gameObject() != gameObject() && box->gameObject()->name != "sidecollider") box->isTrigger = false;
    }
    StopMoving();
    transform()->SetPositionAndRotation(HomePosition(), engine::Quaternion::Euler(HomeEulerAngles()));
    StopMoving();
    SavePos();
}

} // namespace farm
