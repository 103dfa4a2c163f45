#include "farm/machinery/AttachMachine.h"

#include "farm/gameplay/Keys.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"

namespace farm {

using engine::GameObject;
using engine::Vector3;

namespace {

float Now(const engine::Component& c) { return static_cast<float>(c.gameObject()->world().time.time); }

void HideLabel(GameObject* tag) {
    if (tag && tag->transform()->childCount() > 0) tag->transform()->GetChild(0)->gameObject()->SetActive(false);
}

} // namespace

void AttachMachine::Awake() {
    engine::World& world = gameObject()->world();
    if (!GM) GM = world.FindObjectOfType<GameManager>();
    if (!vehicleCam) vehicleCam = world.FindObjectOfType<engine::VehicleCamera>();
    // Every zoom-out starts from the camera as it was when the zone was made.
    if (vehicleCam) {
        CameraStartingDistance = vehicleCam->distance;
        CameraStartingHeight = vehicleCam->height;
    }
}

void AttachMachine::OnTriggerEnter(engine::Collider* other) {
    GameObject* body = other ? other->gameObject() : nullptr;
    if (!body || !body->CompareTag("Machine")) return;
    auto* machine = body->GetComponent<MachineJob>();
    if (!machine || !machine->Unlocked || keys::MachineAttached.Get() != 0) return;
    Attach(*machine);
}

bool AttachMachine::Attach(MachineJob& machine) {
    engine::Transform* tractor = transform()->parent();
    if (!tractor) return false;
    Vector3 hitch;
    if (!machine.HitchPositionFor(keys::VehicleId.Get(), hitch)) {
        if (!machine.warnedHitch_)
            engine::Debug::LogWarning("machine " + machine.gameObject()->name + ": no hitch position, it cannot be attached");
        machine.warnedHitch_ = true;
        return false;
    }
    if (AttachSound && keys::Sounds.Get() == 0) AttachSound->Play();

    if (keys::TutorialID.Get() == 1 && machine.Job == JobToDo::plowing) {
        keys::TutorialID.Set(2);
        keys::TutorialTimer.Set(20);
    }

    // The body no longer collides: it only touches field parts and crops.
    for (auto* box : machine.BodyColliders()) {
        box->SetEnabled(false);
        box->isTrigger = true;
        box->SetEnabled(true);
    }
    Machine = &machine;
    machine.ThisMachineIsSelected = true;
    ZoomOutCam(&machine);
    if (auto* animator = machine.MachineAnimator()) animator->SetEnabled(true);
    if (auto* root = machine.RootCollider()) root->SetEnabled(false);

    machine.transform()->SetParent(tractor, true);
    machine.transform()->localPosition = hitch;
    machine.transform()->localRotation = engine::Quaternion::identity();

    // Hitched, the machine follows the tractor on a fixed joint; the hitch carries its weight.
    if (auto* body = machine.Body()) {
        body->isKinematic = false;
        body->useGravity = false;
        body->velocity = Vector3::zero();
        body->angularVelocity = Vector3::zero();
        engine::FixedJoint* joint = machine.Hitch();
        if (!joint) joint = machine.gameObject()->AddComponent<engine::FixedJoint>();
        joint->connectedBody = tractor->gameObject()->GetComponentInParent<engine::Rigidbody>();
        joint->enableCollision = false;
        joint->Reconnect();
    }

    const std::string name(JobName(machine.Job));
    keys::MachineAttached.Set(1);
    keys::MachineName.Set(name);
    keys::JobToDo.Set(name);
    if (GM) {
        if (GM->DetachButton) GM->DetachButton->SetActive(true);
        GM->AssignJob();
    }
    GameManager::FreezeGamePlay = true;
    Invoke(&AttachMachine::DoneAttaching, Rules.freezeSeconds);
    StartCoroutine(DecreaseSpeed());
    return true;
}

void AttachMachine::ZoomOutCam(MachineJob* machine) {
    Machine = machine;
    if (machine) HideLabel(machine->Tag.get());
    journeyLength = Rules.cameraSeconds;
    startTime = Now(*this);
    if (!vehicleCam) return;
    vehicleCam->orbitInTPS = false;
    vehicleCam->zoomIn = false;
    vehicleCam->zoomOut = true;
}

void AttachMachine::Update() {
    if (!Machine || !vehicleCam) return;
    if (!vehicleCam->zoomIn && vehicleCam->zoomOut) {
        const float t = journeyLength > 0 ? (Now(*this) - startTime) / journeyLength : 1.f;
        vehicleCam->distance = engine::Mathf::Lerp(CameraStartingDistance, Machine->DistanceOfCam, t);
        vehicleCam->height = engine::Mathf::Lerp(CameraStartingHeight, Machine->HeightOfCam, t);
        // Done once the time is up, even when the last step lands a rounding error short.
        if (t >= 1.f) {
            vehicleCam->distance = Machine->DistanceOfCam;
            vehicleCam->height = Machine->HeightOfCam;
            vehicleCam->zoomOut = false;
        }
    } else if (!vehicleCam->orbitInTPS) {
        vehicleCam->orbitInTPS = true;
    }
}

void AttachMachine::DoneAttaching() { GameManager::FreezeGamePlay = false; }

engine::Routine AttachMachine::DecreaseSpeed() {
    Ref<engine::Rigidbody> body = GetComponentInParent<engine::Rigidbody>();
    const Braking b = Rules.braking;
    for (;;) {
        if (!body || !(body->velocity.magnitude() > b.stillSpeed && GameManager::FreezeGamePlay)) co_return;
        body->velocity = body->velocity * b.factor;
        co_await engine::WaitForSeconds{b.interval};
        if (!body) co_return;
        if (body->velocity.magnitude() < b.stillSpeed) {
            body->velocity = Vector3::zero();
            co_await engine::WaitForSeconds{b.holdStill};
            if (!body) co_return;
            body->isKinematic = true;
            co_await engine::WaitForSeconds{b.holdKinematic};
            if (!body) co_return;
            body->isKinematic = false;
        }
    }
}

} // namespace farm
