#pragma once
// The driver figure in a car: hands on the wheel turning with the steering (the right hand to the gear
// lever for a moment at each gear change), feet on the pedals, the head looking into the turn, the
// steering wheel turning with the input. The local player's car follows the axes and the gear label;
// a computer car its own driving; a remote car in a networked game its synchronised input.
#include <cstdint>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Text;
class Transform;
class VehicleController;
} // namespace engine

namespace racing {

class Mako_SyncData;

class Mako_IKDriver final : public engine::Component, public engine::AnimatorIKReceiver {
public:
    engine::Ref<engine::Animator> animator;
    // The look target's sideways position in front of the driver.
    float lookTargetPosX = 0;
    engine::Vector3 lookPosition;
    float defaultLookXPos = 0, maxLookRight = 0.8f, maxLookLeft = -0.8f;
    float minLookSpeed = 0.6f, maxLookSpeed = 2.5f, lookObjMoveSpeed = 0;
    engine::Ref<engine::Transform> lookObj;
    bool shifting = false, ikActive = true, shift = false;
    float steeringWheelRotation = 90; // degrees at full input
    engine::Ref<engine::Transform> steeringWheel;
    engine::Vector3 defaultSteering; // the wheel's rest angles
    float yVelocity = 0;
    engine::Vector3 avatarPosition; // the figure's local position
    engine::Ref<engine::Text> gearText;
    std::string gearString;
    // The points the IK pass reaches for; each moves toward its object (below) between passes.
    engine::Ref<engine::Transform> targetRightHandIK, rightHandTarget, targetLeftHandIK, targetRightFootIK, targetLeftFootIK;
    engine::Ref<engine::Transform> rightHandObj, leftHandObj, rightFootObj, leftFootObj;
    // Grip points on the wheel (they turn with it).
    engine::Ref<engine::Transform> steeringW, steeringNW, steeringN, steeringNE, steeringE, steeringS, steeringSE, steeringSW;
    engine::Ref<engine::Transform> shiftObj; // the gear lever
    engine::Ref<engine::Transform> leftFootIdle, leftFootClutch, rightFootBrake, rightFootIdle, rightFootGas;
    bool mobile = false;
    int netID = 0;
    float horizontalInput = 0, verticalInput = 0;
    engine::Ref<Mako_SyncData> syncVars;
    std::string gameMode;
    float shiftTime = 0.35f;    // seconds the right hand stays on the lever
    float targetFollowRate = 25; // how fast a target closes on its object, per second
    // How much of the figure is worked out, by the car's place seen from the drawing camera: every
    // frame within `ikFullDistance` metres and in view; every `ikFarEvery` frames within
    // `ikFarDistance`; not at all beyond that or out of view (the last pose stays).
    float ikFullDistance = 30, ikFarDistance = 90;
    int ikFarEvery = 4;
    enum class Detail { Full, Thinned, Off };
    Detail detail() const { return detail_; }

    void Start() override;
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

    std::string GetGearText() const;
    void TargetShifter();
    void TargetWheel();
    void LeftFootIdle();

    // Whose input moves the figure.
    enum class Source { Player, Computer, Remote };
    Source source() const { return source_; }

private:
    void ReadInputs();
    void MoveTargets(float dt);
    void ChooseGrips();
    engine::Vector3 InFigure(const engine::Transform* t, engine::Quaternion* rotation = nullptr) const;
    Detail Judge() const;
    Source source_ = Source::Player;
    Detail detail_ = Detail::Full;
    float pendingDt_ = 0; // frame time since the targets last moved
    std::uint64_t phase_ = 0;
    engine::Ref<engine::VehicleController> car_;
    // Where each hand holds the wheel at rest (figure space); a hand takes the grip nearest it.
    engine::Vector3 leftHome_, rightHome_;
    bool homes_ = false;
};

} // namespace racing
