/*
 * Computes a wanted pose from the target's heading, the orbit angle and the look-behind blend,
 * then eases this object's own transform towards it. LateUpdate reads the orbit and advances the
 * blend before it calls Desired, so the pose uses this frame's values. Snap takes the same pose
 * without easing.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleCameraSettings.h"

namespace engine {

void VehicleCamera::SetTarget(Transform* t) {
    target = t;
    // Clearing the target keeps the last distance and height; so does a target without settings.
    if (!t) return;
    if (auto* s = t->gameObject()->GetComponentInParent<VehicleCameraSettings>()) {
        distance = s->distance;
        height = s->height;
    }
}

bool VehicleCamera::Desired(Vector3& position, Quaternion& rotation) const {
    Transform* t = target.get();
    if (!t) return false;
    // Behind the target's heading (yaw only, so bumps and slopes do not shake the view).
    Vector3 f = t->forward();
    f.y = 0;
    // A target pointing straight up or down has no flat heading, so yaw falls back to 0.
    float yaw = f.sqrMagnitude() > 1e-8f ? std::atan2(f.x, f.z) * Mathf::Rad2Deg : 0.f;
    Quaternion heading = Quaternion::Euler(0, yaw + orbitYaw, 0);
    Vector3 focus = Focus();
    float d = std::isfinite(distance) ? distance : 0.f;
    float h = std::isfinite(height) ? height : 0.f;
    if (behind_ > 0.f) {
        // With the default fields and a blend of 0.5, distance is 10.5 and height 5.5.
        d = Mathf::Lerp(d, std::isfinite(behindDistance) ? behindDistance : d, behind_);
        h = Mathf::Lerp(h, std::isfinite(behindHeight) ? behindHeight : h, behind_);
    }
    position = t->position() - heading * Vector3::forward() * d + Vector3::up() * h;
    Vector3 look = focus - position;
    rotation = look.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(look) : heading;
    return true;
}

Vector3 VehicleCamera::Focus() const {
    Transform* t = target.get();
    if (!t) return Vector3::zero();
    Vector3 focus = t->position() + Vector3::up() * lookHeight;
    if (behind_ <= 0.f) return focus;
    Vector3 back = t->forward();
    back.y = 0;
    back = back.sqrMagnitude() > 1e-8f ? back.normalized() * -1.f : Vector3::zero();
    const float reach = std::isfinite(behindFocus) ? behindFocus : 0.f;
    // Down to the hitch's height and back to where the machine waits.
    const Vector3 behind = t->position() + back * reach + Vector3::up() * 0.5f;
    return Vector3::Lerp(focus, behind, behind_);
}

void VehicleCamera::Snap() {
    Vector3 p;
    Quaternion q;
    if (!Desired(p, q)) return;
    transform()->SetPositionAndRotation(p, q);
    // Clears the easing speed, or the next LateUpdate would drift on from the old motion.
    velocity_ = Vector3::zero();
    lastTarget_ = target.get();
}

void VehicleCamera::Start() { Snap(); }

void VehicleCamera::ReadOrbit(float dt) {
    if (!orbitInTPS) {
        orbitYaw = 0;
        dragging_ = false;
        return;
    }
    Vector2 pointer = Input::touchCount() > 0 ? Input::GetTouch(0).position : Input::mousePosition();
    bool held = Input::touchCount() > 0 || Input::GetMouseButton(0);
    if (held && dragging_) {
        // The first held frame only records the pointer, so a press causes no jump. Wrapping keeps
        // the yaw in -180..180: 170 plus 20 becomes -170, and the return to 0 takes the short way.
        orbitYaw = Mathf::Repeat(orbitYaw + (pointer.x - lastPointer_.x) * orbitSpeed + 180.f, 360.f) - 180.f;
        sinceDrag_ = 0;
    }
    dragging_ = held;
    lastPointer_ = pointer;
    sinceDrag_ += dt;
    if (!held && sinceDrag_ > orbitReturnDelay) orbitYaw = Mathf::MoveTowards(orbitYaw, 0.f, orbitReturnSpeed * dt);
}

void VehicleCamera::LateUpdate() {
    if (!target) return;
    if (target.get() != lastTarget_) {
        lastTarget_ = target.get();
        velocity_ = Vector3::zero();
    }
    float dt = Time::deltaTime();
    // Orbit runs on unscaled time, so dragging and the swing back do not slow with the game's time
    // scale.
    ReadOrbit(Time::unscaledDeltaTime());
    const float ease = std::isfinite(behindSpeed) ? std::max(behindSpeed, 0.f) : 0.f;
    // At 1.5 per second the full blend takes about 0.67 s; a speed of 0 freezes it where it is.
    behind_ = Mathf::MoveTowards(behind_, lookBehind ? 1.f : 0.f, ease * dt);
    Vector3 p;
    Quaternion q;
    if (!Desired(p, q)) return;
    Transform* self = transform();
    Vector3 now = Vector3::SmoothDamp(self->position(), p, velocity_, positionSmoothTime, dt);
    // Aims from the smoothed position rather than the wanted one, so the view stays on the focus
    // while the camera lags.
    Vector3 look = Focus() - now;
    Quaternion aim = look.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(look) : q;
    // Exponential easing turns by the same share over a given time at any frame rate: dt 0.02 with
    // smoothing 0.1 covers about 18% of the remaining angle.
    float t = rotationSmoothTime > 0.f ? 1.f - std::exp(-dt / rotationSmoothTime) : 1.f;
    self->SetPositionAndRotation(now, Quaternion::Slerp(self->rotation(), aim, t));
}

} // namespace engine
