/*
 * Times how long a vehicle lies tipped and nearly motionless, and sets it upright when the limit
 * is reached. A physics step that finds it upright, moving or kinematic resets the timer, so
 * separate short spells do not add up. Right can also be called directly and clears the timer
 * itself.
 */
#include "platform/vehicle/SelfRighting.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

void SelfRighting::Awake() { body_ = GetComponent<Rigidbody>(); }

void SelfRighting::FixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb || rb->isKinematic) {
        tippedFor_ = 0;
        return;
    }
    // The dot product of two unit vectors is the cosine of the tilt, so 0.5 means leaning more
    // than 60 degrees.
    const bool tipped = Vector3::Dot(transform()->up(), Vector3::up()) < tippedUpBelow;
    const bool still = rb->velocity.magnitude() < restingSpeed;
    tippedFor_ = tipped && still ? tippedFor_ + Time::deltaTime() : 0.f;
    if (tippedFor_ >= seconds) Right();
}

void SelfRighting::Right() {
    tippedFor_ = 0;
    Transform* t = transform();
    // The heading it had: its forward laid flat, or (nose straight up or down) its up laid flat.
    Vector3 f = t->forward();
    f.y = 0;
    if (f.sqrMagnitude() < 1e-4f) {
        // With the nose up the roof faces backwards, hence the sign change; with the nose down it
        // already faces the old heading.
        f = t->up() * (t->forward().y > 0 ? -1.f : 1.f);
        f.y = 0;
    }
    const float yaw = f.sqrMagnitude() > 1e-8f ? std::atan2(f.x, f.z) * Mathf::Rad2Deg : 0.f;
    const Vector3 at = t->position() + Vector3::up() * lift;
    Rigidbody* rb = body_.get();
    if (rb) rb->velocity = rb->angularVelocity = Vector3::zero();
    t->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
    if (rb) {
        rb->velocity = rb->angularVelocity = Vector3::zero();
        rb->WakeUp();
    }
}

} // namespace engine
