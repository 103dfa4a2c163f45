/*
 * Turns game calls on a body into requests the physics world picks up at its next step. Forces,
 * moves and sleep requests gather in pending_, while setting a position or rotation goes to the
 * world at once. Pose reads prefer the simulated body and fall back to the Transform when there is
 * none.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::Awake() {
    world_ = &gameObject()->world().GetOrAddSystem<PhysicsWorld>();
    // A body that starts disabled is still simulated: the enabled flag means nothing to physics.
    world_->Add(this);
}

void Rigidbody::OnEnable() {
    // Covers an OnEnable that arrives before Awake has found the world.
    if (!world_) world_ = &gameObject()->world().GetOrAddSystem<PhysicsWorld>();
    world_->Add(this);
}

void Rigidbody::OnDisable() {
    // Disabling just the component keeps the body simulated; it leaves only when its object goes
    // inactive.
    if (world_ && !gameObject()->activeInHierarchy()) world_->Remove(this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(this);
}

Vector3 Rigidbody::position() const {
    Vector3 p;
    Quaternion q;
    // The body is asked first because the Transform may hold a blended pose during drawing.
    if (world_ && world_->BodyPose(this, p, q)) return p;
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    Vector3 p;
    Quaternion q;
    if (world_ && world_->BodyPose(this, p, q)) return q;
    return transform()->rotation();
}

void Rigidbody::SetPosition(Vector3 p) {
    if (world_)
        world_->TeleportBody(this, p, rotation());
    else
        transform()->SetPosition(p);
}

void Rigidbody::SetRotation(Quaternion q) {
    if (world_)
        world_->TeleportBody(this, position(), q);
    else
        transform()->SetRotation(q);
}

void Rigidbody::MovePosition(Vector3 p) {
    pending_.hasMovePosition = true;
    pending_.movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    pending_.hasMoveRotation = true;
    pending_.moveRotation = q.normalized();
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: pending_.force += f; break;
    case ForceMode::Acceleration: pending_.force += f * mass; break;
    // Stored as a velocity change: an impulse of 10 on mass 2 adds 5. A mass of zero or less adds
    // nothing, which avoids the division.
    case ForceMode::Impulse: pending_.impulse += mass > 0.f ? f / mass : Vector3{}; break;
    case ForceMode::VelocityChange: pending_.impulse += f; break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force: pending_.torque += t; break;
    // Becomes a change of spin that needs no inertia: 5 over a step of 0.02 adds 0.1.
    case ForceMode::Acceleration: pending_.angularImpulse += t * Time::fixedDeltaTime(); break;
    case ForceMode::Impulse: pending_.torqueImpulse += t; break;
    case ForceMode::VelocityChange: pending_.angularImpulse += t; break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 point, ForceMode mode) {
    // The lever arm starts at the centre of mass, so a force through that point adds no torque.
    Vector3 com = position() + rotation() * centerOfMass;
    AddForce(f, mode);
    AddTorque(Vector3::Cross(point - com, f), mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    return world_ ? world_->PointVelocity(this, worldPoint) : velocity;
}

void Rigidbody::Sleep() {
    // Sleep and WakeUp cancel each other, so the last call before the step wins.
    pending_.sleep = true;
    pending_.wake = false;
}

void Rigidbody::WakeUp() {
    pending_.wake = true;
    pending_.sleep = false;
}

bool Rigidbody::IsSleeping() const { return world_ && world_->IsSleeping(this); }

} // namespace engine
