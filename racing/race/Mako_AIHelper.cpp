/*
 * Steers a computer car around obstacles and puts it back on its route when its timer runs out.
 * Each frame Step advances the timer, casts five rays and has Read turn every result into a pair
 * of flags, one for objects with the avoid tag and one for the rest. From those flags it picks a
 * turn, which FixedUpdate applies if the car has a rigidbody. ResetToRoute drops a turn that is
 * still waiting.
 */
#include "racing/race/Mako_AIHelper.h"

#include <array>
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

// Step may run several times between physics steps, so its turns add up: two frames of 0.5 degrees
// become one rotation of 1 degree. Clearing the sum afterwards keeps it from being applied twice.
void Mako_AIHelper::FixedUpdate() {
    if (pendingTurn_ == 0.f) return;
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) return;
    // Frames' turns since the last step, all at once: the step moves the car into them.
    body->MoveRotation(engine::Quaternion::AngleAxis(pendingTurn_, Vector3::up()) * body->rotation());
    pendingTurn_ = 0;
}

// Does nothing without a route follower. With a rigidbody the move goes through the body,
// otherwise through the transform; either way the car lands 0.6 units above the route target.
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

// Both flags carry over from the previous frame. A hit can only raise them, and they are cleared
// when the ray meets nothing but the car itself or nothing at all.
void Mako_AIHelper::Read(const engine::FanRay& ray, Vector3 origin, bool& avoid, bool& other) {
    const engine::Rigidbody* own = GetComponent<engine::Rigidbody>();
    auto classify = [&](const engine::RaycastHit& hit) {
        const std::string& tag = hit.collider->gameObject()->tag;
        if (tag == tags::Waypoint) return; // keeps what the last frame saw
        if (tag == avoidTagName) avoid = true;
        else other = true;
    };
    if (!ray.hit) {
        avoid = other = false;
        return;
    }
    const engine::RaycastHit& first = ray.result;
    // Without a rigidbody of its own the car cannot recognise itself, so the first hit is taken as
    // it is.
    if (!first.collider || !own || first.collider->attachedRigidbody() != own) {
        if (first.collider) classify(first);
        return;
    }
    // The nearest hit is the car's own body: only then are all hits read, to skip it.
    const auto hits = engine::Physics::RaycastAll(origin, ray.direction, ray.maxDistance, engine::Physics::AllLayers,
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
    // The timer starts again from zero here, so a car that still makes no progress is reset once
    // every resetAfter seconds. ResetTimer postpones this.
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
    // Angles turn about the car's own up axis, so the fan tilts with the car on a slope. Negative
    // degrees point left, positive ones right.
    auto rayAt = [&](float deg) { return engine::Quaternion::AngleAxis(deg, up) * f; };
    // The five rays from one point share one query: forward, the angled pair, then the sides.
    std::array<engine::FanRay, 5> rays{};
    // The Read calls below rely on this order. With the default lengths the forward ray reaches 12
    // units, the angled pair 4 * 1.5 = 6, and the sides 4.
    rays[0].direction = f, rays[0].maxDistance = forwardHitLength;
    rays[1].direction = rayAt(leftAngleDegree), rays[1].maxDistance = sideHitLength * 1.5f;
    rays[2].direction = rayAt(rightAngleDegree), rays[2].maxDistance = sideHitLength * 1.5f;
    rays[3].direction = rayAt(90), rays[3].maxDistance = sideHitLength;
    rays[4].direction = rayAt(-90), rays[4].maxDistance = sideHitLength;
    engine::Physics::RaycastFan(origin, rays, engine::Physics::AllLayers, engine::QueryTriggerInteraction::Collide);
    Read(rays[0], origin, forwardHit, forwardOtherHit);
    Read(rays[1], origin, leftHit, leftOtherHit);
    Read(rays[2], origin, rightHit, rightOtherHit);
    Read(rays[3], origin, rightSide, rightOtherSide);
    Read(rays[4], origin, leftSide, leftOtherSide);

    // Only an object with the avoid tag ahead starts a turn; other objects merely count as
    // blocking a side further down.
    if (!(forwardHit || leftHit || rightHit)) return;
    Mako_SceneManager* manager = sceneManager.get();
    if (!manager || !manager->countUp) return;
    const RacerInfo* me = manager->Racer(opponentNumber);
    // No avoidance until the racer's record has a next waypoint other than 0.
    if (!me || me->nextWP == 0) return;
    float turn = 0;
    // Left is tried first, and a side is free only if both its side ray and its angled ray are
    // clear of everything. With both sides blocked the car holds its course. At 30 degrees per
    // second and a 0.02 s frame, the turn is 0.6 degrees.
    if (!leftSide && !leftOtherSide && !leftHit && !leftOtherHit) turn = -rotationSpeed * dt;
    else if (!rightSide && !rightOtherSide && !rightHit && !rightOtherHit) turn = rotationSpeed * dt;
    if (turn == 0.f) return;
    turned += std::fabs(turn);
    // A car with a body waits for FixedUpdate; one without is turned at once.
    if (GetComponent<engine::Rigidbody>()) pendingTurn_ += turn;
    else t->SetRotation(engine::Quaternion::AngleAxis(turn, Vector3::up()) * t->rotation());
}

} // namespace racing
