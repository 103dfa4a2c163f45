#include "racing/race/Mako_IKDriver.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/garage/RacingKeys.h"
#include "racing/network/Mako_SyncData.h"

namespace racing {

using engine::Transform;
using engine::Vector3;

namespace {
constexpr const char* kCarInput = "Car Input";
constexpr const char* kGearText = "Gear Text";

float Finite(float v) { return std::isfinite(v) ? std::fmax(-1.f, std::fmin(1.f, v)) : 0.f; }

// A pose relative to an ancestor, from the local poses between (scale 1, as the figure's parts are).
struct Pose {
    Vector3 position;
    engine::Quaternion rotation;
};
bool PoseIn(const Transform* t, const Transform* ancestor, Pose& out) {
    Pose p{t->localPosition, t->localRotation};
    for (const Transform* up = t->parent(); up != ancestor; up = up->parent()) {
        if (!up) return false;
        p = {up->localPosition + up->localRotation * p.position, up->localRotation * p.rotation};
    }
    out = p;
    return true;
}
} // namespace

// Where an object is in the figure's own space. The figure's parts share the car as their parent, so
// this is a few local steps, not a walk up to the scene for every point each frame.
Vector3 Mako_IKDriver::InFigure(const Transform* t, engine::Quaternion* rotation) const {
    const Transform* me = transform();
    const Transform* car = me->parent();
    Pose p;
    if (car && PoseIn(t, car, p)) {
        const engine::Quaternion inv = engine::Quaternion::Inverse(me->localRotation);
        if (rotation) *rotation = inv * p.rotation;
        return inv * (p.position - me->localPosition);
    }
    if (rotation) *rotation = engine::Quaternion::Inverse(me->rotation()) * t->rotation();
    return me->InverseTransformPoint(t->position());
}

void Mako_IKDriver::Start() {
    engine::World& w = gameObject()->world();
    gameMode = keys::GameMode.Get();
    mobile = w.Find(kCarInput) != nullptr;
    transform()->localPosition = avatarPosition;
    if (!animator) animator = GetComponent<engine::Animator>();
    lookTargetPosX = defaultLookXPos;
    car_ = GetComponentInParent<engine::VehicleController>();
    // In Start: a networked car learns whose it is just after it is made.
    source_ = Source::Player;
    if (gameMode == keys::kMultiplayer)
        if (auto* id = GetComponentInParent<engine::NetworkIdentity>(); id && id->session() && !id->isLocalPlayer()) {
            if (!syncVars) syncVars = GetComponentInParent<Mako_SyncData>();
            if (syncVars) source_ = Source::Remote;
        }
    if (source_ == Source::Player && car_ && car_->inputSource == engine::VehicleInputSource::Computer)
        source_ = Source::Computer;
    if (Transform* w = steeringW.get()) leftHome_ = InFigure(w);
    if (Transform* e = rightHandTarget.get()) rightHome_ = InFigure(e);
    homes_ = steeringW && rightHandTarget;
    // Thinned figures take their turns on different frames.
    const Transform* carT = transform()->parent() ? transform()->parent() : transform();
    phase_ = static_cast<std::uint64_t>(std::hash<std::string>{}(carT->gameObject()->name));
    TargetShifter();
    if (!gearText && source_ == Source::Player)
        if (engine::GameObject* label = w.Find(kGearText)) gearText = label->GetComponent<engine::Text>();
}

std::string Mako_IKDriver::GetGearText() const {
    if (source_ == Source::Computer) return car_ ? car_->GearLabel() : gearString;
    const engine::Text* t = gearText.get();
    return t ? t->text : gearString;
}

void Mako_IKDriver::ReadInputs() {
    if (source_ == Source::Remote) {
        const Mako_SyncData* s = syncVars.get();
        if (!s) return;
        horizontalInput = Finite(s->horizontalInput);
        verticalInput = Finite(s->verticalInput);
        if (s->gearString != gearString) {
            gearString = s->gearString;
            TargetShifter();
        }
        return;
    }
    if (source_ == Source::Computer) {
        const engine::VehicleController* c = car_.get();
        horizontalInput = c ? Finite(c->steerInput) : 0.f;
        verticalInput = c ? Finite(c->throttleInput - c->brakeInput) : 0.f;
    } else {
        engine::TouchControls* touch = mobile ? gameObject()->world().FindObjectOfType<engine::TouchControls>() : nullptr;
        horizontalInput = Finite(touch ? touch->horizontal() : engine::Input::GetAxis("Horizontal"));
        verticalInput = Finite(touch ? touch->vertical() : engine::Input::GetAxis("Vertical"));
    }
    if (const std::string g = GetGearText(); g != gearString) {
        gearString = g;
        TargetShifter();
    }
}

void Mako_IKDriver::Update() {
    const float dt = gameObject()->world().time.deltaTime;
    ReadInputs();
    if (shift) {
        shift = false;
        TargetShifter();
    }
    if (Transform* wheel = steeringWheel.get()) {
        float z = wheel->localEulerAngles().z;
        z = engine::Mathf::SmoothDampAngle(z, -(horizontalInput * steeringWheelRotation), yVelocity, 0.07f, dt);
        wheel->SetLocalEulerAngles({defaultSteering.x, defaultSteering.y, z});
    }
    // The head looks into the turn: the look point slides sideways, quicker the harder the steering.
    const float aim = defaultLookXPos + (horizontalInput > 0 ? horizontalInput * maxLookRight : -horizontalInput * maxLookLeft);
    lookObjMoveSpeed = minLookSpeed + (maxLookSpeed - minLookSpeed) * std::fabs(horizontalInput);
    lookTargetPosX = engine::Mathf::MoveTowards(lookTargetPosX, aim, lookObjMoveSpeed * dt);
    if (Transform* look = lookObj.get()) {
        lookPosition = look->localPosition;
        lookPosition.x = lookTargetPosX;
        look->localPosition = lookPosition;
    }
    // The right foot on the pedal the input asks for.
    Transform* foot = verticalInput > 0.05f ? rightFootGas.get() : verticalInput < -0.05f ? rightFootBrake.get() : rightFootIdle.get();
    if (foot) rightFootObj = foot;

    detail_ = Judge();
    bool pass = detail_ == Detail::Full;
    if (detail_ == Detail::Thinned) {
        const int every = std::max(1, ikFarEvery);
        pass = (gameObject()->world().time.frameCount + phase_) % static_cast<std::uint64_t>(every) == 0;
    }
    pendingDt_ += dt;
    if (engine::Animator* a = animator.get()) a->ikEnabled = pass;
    if (!pass) return;
    ChooseGrips();
    MoveTargets(std::exchange(pendingDt_, 0.f));
}

// Seen from the camera drawing the frame: near and in view, farther, or not worth solving. The
// camera's own car (the helmet view sits in it) is always near.
Mako_IKDriver::Detail Mako_IKDriver::Judge() const {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return Detail::Full;
    const Transform* eye = cam->transform();
    const Transform* car = transform()->parent() ? transform()->parent() : transform();
    if (eye->IsChildOf(car)) return Detail::Full;
    const Vector3 to = car->position() - eye->position();
    const float d = to.magnitude();
    constexpr float kCarRadius = 3.f; // a car is in view while any of it may be
    if (d > kCarRadius) {
        // A cone as wide as the view across (up to a wide screen), plus the car's own size.
        const float half = std::min(85.f, cam->fieldOfView * std::max(1.f, cam->aspect()) * 0.5f + 5.f);
        const float slack = std::asin(std::min(1.f, kCarRadius / d)) * engine::Mathf::Rad2Deg;
        if (Vector3::Angle(eye->forward(), to) > half + slack) return Detail::Off;
    }
    if (!(d <= ikFarDistance)) return Detail::Off;
    return d <= ikFullDistance ? Detail::Full : Detail::Thinned;
}

// As the wheel turns, each hand moves on to the grip nearest where it holds the wheel at rest, so the
// arms never cross or stretch past their reach (hand over hand).
void Mako_IKDriver::ChooseGrips() {
    if (!homes_) return;
    Transform* grips[] = {steeringW.get(), steeringNW.get(), steeringN.get(), steeringNE.get(),
                          steeringE.get(), steeringSE.get(), steeringS.get(), steeringSW.get()};
    constexpr float kHold = 0.03f; // a new grip must be this much nearer, so a hand does not flicker
    Vector3 at[8];
    for (size_t i = 0; i < 8; ++i)
        if (grips[i]) at[i] = InFigure(grips[i]);
    auto choose = [&](Transform* current, Vector3 home) {
        Transform* best = current;
        float bestGap = current ? (InFigure(current) - home).magnitude() - kHold : 1e9f;
        for (size_t i = 0; i < 8; ++i)
            if (grips[i] && (at[i] - home).magnitude() < bestGap) {
                best = grips[i];
                bestGap = (at[i] - home).magnitude();
            }
        return best;
    };
    leftHandObj = choose(leftHandObj.get(), leftHome_);
    Transform* wheelGrip = choose(rightHandTarget.get(), rightHome_);
    if (!shifting && rightHandObj.get() == rightHandTarget.get()) rightHandObj = wheelGrip;
    rightHandTarget = wheelGrip;
}

// Targets close on their objects in the figure's own space, so a car at racing speed does not leave
// its driver's hands behind.
void Mako_IKDriver::MoveTargets(float dt) {
    const float k = 1.f - std::exp(-targetFollowRate * std::fmax(dt, 0.f));
    auto follow = [&](Transform* target, Transform* obj) {
        if (!target || !obj) return;
        engine::Quaternion wantRotation;
        const Vector3 want = InFigure(obj, &wantRotation);
        if (target->parent() == transform()) { // the usual case: the targets are the figure's children
            target->localPosition = Vector3::LerpUnclamped(target->localPosition, want, k);
            target->localRotation = engine::Quaternion::Slerp(target->localRotation, wantRotation, k);
            return;
        }
        Transform* space = transform();
        const Vector3 now = space->InverseTransformPoint(target->position());
        target->SetPosition(space->TransformPoint(Vector3::LerpUnclamped(now, want, k)));
        target->SetRotation(engine::Quaternion::Slerp(target->rotation(), space->rotation() * wantRotation, k));
    };
    follow(targetRightHandIK.get(), rightHandObj.get());
    follow(targetLeftHandIK.get(), leftHandObj.get());
    follow(targetRightFootIK.get(), rightFootObj.get());
    follow(targetLeftFootIK.get(), leftFootObj.get());
}

void Mako_IKDriver::TargetShifter() {
    shifting = true;
    if (shiftObj) rightHandObj = shiftObj;
    if (leftFootClutch) leftFootObj = leftFootClutch;
    // The hand goes back a full moment after the last change, not the first.
    CancelInvoke(&Mako_IKDriver::TargetWheel);
    Invoke(&Mako_IKDriver::TargetWheel, shiftTime);
}

void Mako_IKDriver::TargetWheel() {
    if (rightHandTarget) rightHandObj = rightHandTarget;
    shifting = false;
    LeftFootIdle();
}

void Mako_IKDriver::LeftFootIdle() {
    if (leftFootIdle) leftFootObj = leftFootIdle;
}

void Mako_IKDriver::OnAnimatorIK(int) {
    engine::Animator* a = animator.get();
    if (!a) return;
    using engine::AvatarIKGoal;
    const float w = ikActive ? 1.f : 0.f;
    if (Transform* look = lookObj.get()) {
        a->SetLookAtWeight(w);
        a->SetLookAtPosition(look->position());
    }
    if (!rightHandObj) return;
    const struct {
        AvatarIKGoal goal;
        Transform* target;
    } goals[] = {{AvatarIKGoal::LeftHand, targetLeftHandIK.get()},
                 {AvatarIKGoal::RightHand, targetRightHandIK.get()},
                 {AvatarIKGoal::LeftFoot, targetLeftFootIK.get()},
                 {AvatarIKGoal::RightFoot, targetRightFootIK.get()}};
    for (const auto& g : goals) {
        if (!g.target) continue;
        a->SetIKPositionWeight(g.goal, w);
        a->SetIKRotationWeight(g.goal, w);
        a->SetIKPosition(g.goal, g.target->position());
        a->SetIKRotation(g.goal, g.target->rotation());
    }
}

} // namespace racing
