#include "racing/race/Mako_AIHelper.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/RouteFollower.h"
#include "racing/race/Mako_SceneManager.h"

namespace racing {

using engine::Vector3;

void Mako_AIHelper::Start() {
    progressTracker = GetComponent<engine::RouteFollower>();
    if (engine::GameObject* go = gameObject()->world().Find("Race Scene Manager"))
        sceneManager = go->GetComponent<Mako_SceneManager>();
}

void Mako_AIHelper::Update() { Step(engine::Time::deltaTime()); }

void Mako_AIHelper::FixedUpdate() {
    if (pendingTurn_ == 0.f) return;
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) return;
    // Frames' turns since the last step, all at once: the step moves the car into them.
    body->MoveRotation(engine::Quaternion::AngleAxis(pendingTurn_, Vector3::up()) * body->rotation());
    pendingTurn_ = 0;
}

void Mako_AIHelper::ResetToRoute() {
    engine::RouteFollower* route = progressTracker.get();
    if (!route) return;
    ++resets;
    pendingTurn_ = 0; // meant for where the car was
    const Vector3 at = route->targetPosition + Vector3{0, 0.6f, 0};
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        // Put back standing still: a car reset at speed would fly off the route again.
        body->velocity = {};
        body->angularVelocity = {};
        body->SetPosition(at);
        body->SetRotation(route->targetRotation);
    } else {
        transform()->SetPositionAndRotation(at, route->targetRotation);
    }
    route->Relocate();
}

void Mako_AIHelper::Cast(Vector3 origin, Vector3 dir, float length, bool& avoid, bool& other) {
    const engine::Rigidbody* own = GetComponent<engine::Rigidbody>();
    auto classify = [&](const engine::RaycastHit& hit) {
        const std::string& tag = hit.collider->gameObject()->tag;
        if (tag == tags::Waypoint) return; // keeps what the last frame saw
        if (tag == avoidTagName) avoid = true;
        else other = true;
    };
    // The nearest hit; only when that is the car's own body are all hits read, to skip it.
    engine::RaycastHit first;
    if (!engine::Physics::Raycast(origin, dir, first, length, engine::Physics::AllLayers, engine::QueryTriggerInteraction::Collide)) {
        avoid = other = false;
        return;
    }
    if (!first.collider || !own || first.collider->attachedRigidbody() != own) {
        if (first.collider) classify(first);
        return;
    }
    const auto hits = engine::Physics::RaycastAll(origin, dir, length, engine::Physics::AllLayers,
                                                  engine::QueryTriggerInteraction::Collide);
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.collider || hit.collider->attachedRigidbody() == own) continue;
        classify(hit);
        return;
    }
    avoid = other = false;
}

void Mako_AIHelper::Step(float dt) {
    timer += dt;
    if (timer >= resetAfter) {
        timer = 0;
        ResetToRoute();
    }
    if (stuckTimer >= stuckReset) {
        stuckTimer = 0;
        ResetToRoute();
    }
    engine::Transform* t = transform();
    const Vector3 origin = t->position() + Vector3{0, 1, 0};
    const Vector3 f = t->forward(), up = t->up();
    auto rayAt = [&](float deg) { return engine::Quaternion::AngleAxis(deg, up) * f; };
    Cast(origin, f, forwardHitLength, forwardHit, forwardOtherHit);
    Cast(origin, rayAt(leftAngleDegree), sideHitLength * 1.5f, leftHit, leftOtherHit);
    Cast(origin, rayAt(rightAngleDegree), sideHitLength * 1.5f, rightHit, rightOtherHit);
    Cast(origin, rayAt(90), sideHitLength, rightSide, rightOtherSide);
    Cast(origin, rayAt(-90), sideHitLength, leftSide, leftOtherSide);

    if (!(forwardHit || leftHit || rightHit)) return;
    Mako_SceneManager* manager = sceneManager.get();
    if (!manager || !manager->countUp) return;
    const RacerInfo* me = manager->Racer(opponentNumber);
    if (!me || me->nextWP == 0) return;
    float turn = 0;
    if (!leftSide && !leftOtherSide && !leftHit && !leftOtherHit) turn = -rotationSpeed * dt;
    else if (!rightSide && !rightOtherSide && !rightHit && !rightOtherHit) turn = rotationSpeed * dt;
    if (turn == 0.f) return;
    turned += std::fabs(turn);
    if (GetComponent<engine::Rigidbody>()) pendingTurn_ += turn;
    else t->SetRotation(engine::Quaternion::AngleAxis(turn, Vector3::up()) * t->rotation());
}

} // namespace racing
