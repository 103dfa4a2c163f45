#pragma once
// On every computer car: five rays sense what is ahead and to the sides; the car turns away from the
// cars ahead, and one that has not reached its next waypoint for a while is put back on its route.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/RouteFollower.h"
#include "racing/race/RaceTags.h"

namespace racing {

class Mako_SceneManager;

class Mako_AIHelper final : public engine::Component {
public:
    float forwardHitLength = 12, sideHitLength = 4;
    float leftAngleDegree = -25, rightAngleDegree = 25;
    std::string avoidTagName = tags::Opponent;
    float rotationSpeed = 30; // degrees per second
    float resetAfter = 12;    // seconds without reaching the next waypoint
    float respawnYOffset = 0;
    int opponentNumber = 0;
    bool forwardHit = false, leftHit = false, rightHit = false;
    bool forwardOtherHit = false, leftOtherHit = false, rightOtherHit = false;
    bool leftSide = false, rightSide = false, leftOtherSide = false, rightOtherSide = false;
    float timer = 0;
    float stuckTimer = 0, stuckReset = 1e9f;
    engine::Ref<Mako_SceneManager> sceneManager;
    engine::Vector3 tempPosition;
    engine::Ref<engine::RouteFollower> progressTracker;

    int resets = 0;     // times the car was put back on its route (read by tests and the log)
    float turned = 0;   // degrees of avoidance turns so far, either way (read by tests)

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void ResetTimer() { timer = 0; }

    // One frame of sensing and steering, `dt` seconds (the per-frame step). A car with a body is
    // turned by the next physics step, so the turn is drawn blended like the rest of its motion.
    void Step(float dt);
    // Puts the car at its route target with no speed.
    void ResetToRoute();

private:
    float pendingTurn_ = 0; // degrees about the world vertical, for the next physics step

    // One ray's flags from what it met first (the car's own body skipped).
    void Read(const engine::FanRay& ray, engine::Vector3 origin, bool& avoid, bool& other);
};

} // namespace racing
