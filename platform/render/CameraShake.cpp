/*
 * Adds a noisy offset to the camera's pose in LateUpdate and removes it again in Update or on
 * disabling. The fields remember exactly what was added. The two steps must alternate, or the
 * shake would pile up in the pose.
 */
#include "platform/render/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// Smooth noise in -1..1: a sum of two sines at unrelated rates, one per channel.
float Wobble(float t, float seed) { return 0.6f * std::sin(t * 6.2832f + seed) + 0.4f * std::sin(t * 2.3f * 6.2832f + seed * 1.7f); }

} // namespace

void CameraShake::AddStress(float amount) {
    if (!std::isfinite(amount)) return;
    trauma_ = std::clamp(trauma_ + amount, 0.f, 1.f);
}

void CameraShake::TakeBack() {
    if (offset_ == Vector3::zero() && angles_ == Vector3::zero()) return;
    Transform* t = transform();
    // The shake was multiplied on from the right, so its inverse must stand on the right as well.
    t->SetRotation(t->rotation() * Quaternion::Inverse(Quaternion::Euler(angles_)));
    t->SetPosition(t->position() - offset_);
    offset_ = angles_ = Vector3::zero();
}

void CameraShake::Update() { TakeBack(); }

void CameraShake::LateUpdate() {
    const float dt = Time::deltaTime();
    time_ += dt;
    trauma_ = std::max(0.f, trauma_ - DecayPerSecond * dt);
    if (trauma_ <= 0.f) return;
    // At trauma 0.5 this is 0.25, so with a MaxAngle of 4 the camera turns by at most 1 degree.
    const float shake = trauma_ * trauma_;
    const float t = time_ * Frequency;
    Transform* self = transform();
    angles_ = {MaxAngle * shake * Wobble(t, 1.f), MaxAngle * shake * Wobble(t, 2.f), MaxAngle * shake * Wobble(t, 3.f)};
    offset_ = self->rotation() * Vector3{MaxOffset * shake * Wobble(t, 4.f), MaxOffset * shake * Wobble(t, 5.f), 0};
    self->SetPosition(self->position() + offset_);
    self->SetRotation(self->rotation() * Quaternion::Euler(angles_));
}

void CameraShake::OnDisable() { TakeBack(); }

} // namespace engine
