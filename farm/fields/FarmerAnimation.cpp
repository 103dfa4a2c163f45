#include "farm/fields/FarmerAnimation.h"

#include "farm/fields/EnableProp.h"
#include "farm/fields/PlantPool.h"
#include "farm/gameplay/ShowObjects.h"
#include "platform/anim/Animator.h"

namespace farm {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr const char* kWalk = "PickWalk";
constexpr const char* kPull = "PullPlant";
constexpr const char* kPlant = "PlantingPlant";
constexpr const char* kWater = "Watering";

// Turns `t` about the up axis towards `to` by at most `maxRadians`.
void TurnTowards(engine::Transform* t, Vector3 to, float maxRadians) {
    Vector3 dir = to - t->position();
    dir.y = 0;
    if (dir.sqrMagnitude() < 1e-8f) return;
    const Quaternion want = Quaternion::LookRotation(dir.normalized());
    t->SetRotation(Quaternion::RotateTowards(t->rotation(), want, maxRadians * engine::Mathf::Rad2Deg));
}

} // namespace

void FarmerAnimation::Flag(const std::string& name, bool on) const {
    if (animator && !name.empty()) animator->SetBool(name, on);
}

void FarmerAnimation::SetHand(bool on) {
    engine::Collider* hand = PropsRef ? PropsRef->Hand() : nullptr;
    if (!hand) return;
    hand->SetEnabled(on);
    // The open hand is a body of its own: the seedlings standing in the ground have none (a field
    // holds many), and the physics pairs a trigger only with a body. Closed, it costs nothing.
    if (on && !hand->GetComponent<engine::Rigidbody>()) {
        handBody_ = hand->gameObject()->AddComponent<engine::Rigidbody>();
        handBody_->isKinematic = true;
    } else if (!on && handBody_) {
        engine::Destroy(handBody_.get());
        handBody_ = nullptr;
    }
}

void FarmerAnimation::OnEnable() {
    if (WalkAnim.empty()) WalkAnim = kWalk;
    NotDoingWork = true;
    PropsRef = GetComponentInChildren<EnableProp>(true);
    animator = GetComponent<engine::Animator>();
    if (OnlyDoWork) {
        Flag(WalkAnim, false);
        Flag(AnimToPlay, true);
        if (AnimToPlay == kWater && PropsRef) { // waters for good, so the water runs for good
            Show(PropsRef->WateringCan.get(), true);
            Show(PropsRef->Water(), true);
        }
        return;
    }
    if (AnimToPlay == kWater) {
        AlternateAnim = kWater;
        if (PropsRef) Show(PropsRef->WateringCan.get(), true);
    } else if (AnimToPlay == kPull) {
        AlternateAnim = kPlant;
    } else if (AnimToPlay == kPlant) {
        AlternateAnim = kPull;
    }
    Flag(WalkAnim, true);
    Flag(AnimToPlay, false);
}

void FarmerAnimation::OnDisable() {
    // Hidden mid-work (a machine in the field, the field's status): the work is dropped, so no
    // late step of it lands after the worker is back and working at the next waypoint.
    CancelInvoke();
    if (PlantInstantiated) engine::Destroy(PlantInstantiated.get());
    PlantInstantiated = nullptr;
    if (PropsRef) {
        if (PropsRef->PlantToPull) engine::Destroy(PropsRef->PlantToPull.get());
        PropsRef->PlantToPull = nullptr;
        Show(PropsRef->Water(), false);
    }
    SetHand(false);
    NotDoingWork = true;
}

void FarmerAnimation::Update() {
    const int n = static_cast<int>(wayPointList.size());
    if (currentWayPoint < 0 || currentWayPoint >= n || !NotDoingWork || OnlyDoWork) return;
    if (!targetWayPoint) targetWayPoint = wayPointList[static_cast<size_t>(currentWayPoint)];
    walk();
}

void FarmerAnimation::walk() {
    if (!targetWayPoint) return;
    const float dt = gameObject()->world().time.deltaTime;
    const Vector3 target = targetWayPoint->position();
    TurnTowards(transform(), target, speed * 2.f * dt);
    transform()->SetPosition(Vector3::MoveTowards(transform()->position(), target, speed * dt));
    if (!(transform()->position() == target)) return;

    if (!OnlyWalk) DoWork();
    const int n = static_cast<int>(wayPointList.size());
    if (currentWayPoint < n - 1) {
        ++currentWayPoint;
    } else {
        currentWayPoint = 0;
        std::swap(AnimToPlay, AlternateAnim);
    }
    // On to the next waypoint: the target follows the index, or the worker would stay at its first.
    targetWayPoint = n > 0 ? wayPointList[static_cast<size_t>(currentWayPoint)] : nullptr;
}

void FarmerAnimation::DoWork() {
    NotDoingWork = false;
    Flag(WalkAnim, false);
    Flag(AlternateAnim, false);
    Flag(AnimToPlay, true);
    if (AnimToPlay == kPull) {
        EnableCollider();
        Invoke(&FarmerAnimation::RemoveParent, LetGoAfter);
    } else if (AnimToPlay == kPlant) {
        Invoke(&FarmerAnimation::EnablePlant, PlantAppearsAfter);
        Invoke(&FarmerAnimation::RemoveParent, LetGoAfter);
    } else if (AnimToPlay == kWater) {
        if (PropsRef) Show(PropsRef->Water(), true);
    }
    Invoke(&FarmerAnimation::WorkFinishes, TimeForWork);
}

void FarmerAnimation::EnablePlant() {
    if (!PropsRef || !PropsRef->PlantToHold) return;
    GameObject* hold = PropsRef->PlantToHold.get();
    engine::Transform* hand = PropsRef->transform();
    GameObject* copy = gameObject()->world().Instantiate(hold, hold->transform()->position(),
                                                         hold->transform()->rotation(), hand);
    if (!copy) return;
    copy->transform()->localPosition = hold->transform()->localPosition;
    copy->transform()->localRotation = hold->transform()->localRotation;
    copy->SetActive(true);
    if (PlantInstantiated) engine::Destroy(PlantInstantiated.get()); // one plant in the hand at a time
    PlantInstantiated = copy;
}

void FarmerAnimation::Keep(GameObject* plant) {
    planted_.push_back(plant);
    // Every planting loop leaves plants; the oldest go so a long session does not fill the field.
    while (!planted_.empty() && (!planted_.front() || static_cast<int>(planted_.size()) > std::max(0, PlantsKept))) {
        if (planted_.front()) engine::Destroy(planted_.front().get());
        planted_.pop_front();
    }
}

void FarmerAnimation::RemoveParent() {
    if (PlantInstantiated) {
        // Left in the ground where the hand put it, standing up, under the scene's pooling object
        // (the scene root when there is none).
        GameObject* plant = PlantInstantiated.get();
        auto* pool = gameObject()->world().FindObjectOfType<PlantPool>();
        plant->transform()->SetParent(pool ? pool->transform() : nullptr, true);
        const Vector3 at = plant->transform()->position();
        plant->transform()->SetPosition({at.x, transform()->position().y, at.z});
        plant->transform()->SetRotation(Quaternion::Euler(0, transform()->eulerAngles().y, 0));
        PlantInstantiated = nullptr;
        Keep(plant);
    }
    if (PropsRef && PropsRef->PlantToPull) {
        GameObject* plant = PropsRef->PlantToPull.get();
        plant->transform()->SetParent(nullptr, true);
        plant->layer = gameObject()->layer; // falls onto the ground the worker walks on
        SetHand(false);
        // It falls as a body of its own.
        auto* body = plant->GetComponent<engine::Rigidbody>();
        if (!body) body = plant->AddComponent<engine::Rigidbody>();
        body->isKinematic = false;
        if (auto* collider = plant->GetComponent<engine::Collider>()) {
            collider->isTrigger = false;
            collider->SetEnabled(true);
        }
        engine::Destroy(plant, PulledPlantLies);
        PropsRef->PlantToPull = nullptr;
    }
}

void FarmerAnimation::EnableCollider() { SetHand(true); }

void FarmerAnimation::WorkFinishes() {
    if (AnimToPlay == kWater && PropsRef) Show(PropsRef->Water(), false);
    // An empty hand closes too, so it takes nothing on the way to the next waypoint.
    SetHand(false);
    NotDoingWork = true;
    Flag(AnimToPlay, false);
    Flag(AlternateAnim, false);
    Flag(WalkAnim, true);
}

} // namespace farm
