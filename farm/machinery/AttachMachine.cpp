#include "farm/machinery/AttachMachine.h"
#include "farm/gameplay/Braking.h"

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Tags.h"
#include "farm/gameplay/TutorialScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

using engine::GameObject;
using engine::Vector3;

namespace {

float Now(const engine::Component& c) { return static_cast<float>(c.gameObject()->world().time.time); }

void HideLabel(GameObject* tag) { Show(layout::TagOwnedOf(tag), false); }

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
    if (!body || !body->CompareTag(tags::Machine)) return;
    auto* machine = body->GetComponent<MachineJob>();
    if (!machine || !machine->Unlocked || keys::MachineAttached.Get() != 0) return;
    Attach(*machine);
}

bool AttachMachine::HitchPosition(MachineJob& machine, Vector3& hitch) const {
    if (!transform()->parent()) return false;
    if (machine.HitchPositionFor(keys::VehicleId.Get(), hitch)) return true;
    if (!machine.warnedHitch_)
        engine::Debug::LogWarning("machine " + machine.gameObject()->name + ": no hitch position, it cannot be attached");
    machine.warnedHitch_ = true;
    return false;
}

void AttachMachine::Hitch(MachineJob& machine, Vector3 hitch) {
    engine::Transform* tractor = transform()->parent();
    // The body no longer collides: it only touches field parts and crops.
    for (auto* box : machine.BodyColliders()) {
        box->SetEnabled(false);
        box->isTrigger = true;
        box->SetEnabled(true);
    }
    machine.Widen(); // what it works now reaches across its working width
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
    if (GM && GM->DetachButton) GM->DetachButton->SetActive(true);
}

bool AttachMachine::Attach(MachineJob& machine) {
    Vector3 hitch;
    if (!HitchPosition(machine, hitch)) return false;
    if (AttachSound && keys::SoundEffectsOn()) AttachSound->Play();

    if (keys::TutorialID.Get() == 1 && machine.Job == JobToDo::plowing) {
        keys::TutorialID.Set(2);
        keys::TutorialTimer.Set(20);
        if (auto* tutorial = gameObject()->world().FindObjectOfType<TutorialScript>()) tutorial->ShowTutorial();
    }
    machine.ThisMachineIsSelected = true;
    Hitch(machine, hitch);
    if (AttachedNotice) {
        std::string text = AttachedText;
        const std::string mark = "{machine}";
        if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), machine.gameObject()->name);
        AttachedNotice->Show(text);
    }

    const std::string name(JobName(machine.Job));
    keys::MachineAttached.Set(1);
    keys::MachineName.Set(name);
    keys::JobToDo.Set(name);
    if (GM) GM->AssignJob();
    GameManager::FreezeGamePlay = true;
    Invoke(&AttachMachine::DoneAttaching, Rules.freezeSeconds);
    StartCoroutine(DecreaseSpeed());
    return true;
}

void AttachMachine::Start() {
    // A machine that hung on the chosen tractor when the game was left is hitched again.
    if (keys::MachineAttached.Get() != 1 || !GM || !transform()->parent()) return;
    engine::VehicleController* chosen = GM->ChosenTractor();
    if (!chosen || chosen->transform() != transform()->parent()) return;
    // A stored hitch that nothing can hang on would keep every machine off the tractor for good,
    // with no detach button to free it: it is let go.
    const std::string name = keys::MachineName.Get();
    auto letGo = [&](const std::string& why) {
        engine::Debug::LogWarning("farm: the stored hitch \"" + engine::Debug::Echo(name) + "\" " + why + "; the tractor starts without a machine");
        keys::MachineAttached.Set(0);
    };
    const auto job = JobFromName(name);
    if (!job || *job == JobToDo::harvesting) return letGo("names no towed machine");
    GameObject* go = GM->MachineOf(*job);
    auto* machine = go ? go->GetComponent<MachineJob>() : nullptr;
    if (!machine) return letGo("names a machine the farm does not have");
    if (!machine->Unlocked) return letGo("names a machine that is not owned");
    Vector3 hitch;
    if (!HitchPosition(*machine, hitch)) return letGo("has nowhere to hang on this tractor");
    if (machine->transform()->parent() == transform()->parent()) return;
    Hitch(*machine, hitch);
    if (keys::SwitchToHarvi.Get() == 0) {
        machine->ThisMachineIsSelected = true;
        return;
    }
    // The harvester is driven: the camera stays out for it and nothing is there to detach; the
    // switch back to the tractor brings both back for this machine.
    Machine = nullptr;
    if (vehicleCam) {
        vehicleCam->zoomOut = false;
        vehicleCam->orbitInTPS = true;
    }
    if (GM->DetachButton) GM->DetachButton->SetActive(false);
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
    return BrakeToStop(body, [] { return GameManager::FreezeGamePlay; }, Rules.braking);
}

} // namespace farm
