#pragma once
// The follow camera (one per scene, found by search): moves its own object smoothly behind and above
// the target and looks at it. Rendering cameras take their pose from this object.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class Transform;

class VehicleCamera : public Component {
public:
    Ref<Transform> target;
    float distance = 8; // third-person distance behind the target
    float height = 3;   // and above it
    bool orbitInTPS = true; // dragging the pointer turns the view around the target
    // Which zoom the game is running; the camera itself ignores them.
    bool zoomOut = false;
    bool zoomIn = false;

    float positionSmoothTime = 0.25f;
    float rotationSmoothTime = 0.1f;
    float lookHeight = 1.f;        // aims this far above the target's origin
    float orbitSpeed = 0.3f;       // degrees per pixel dragged
    float orbitReturnDelay = 2.f;  // seconds after a drag before the view swings back behind
    float orbitReturnSpeed = 90.f; // degrees per second

    float orbitYaw = 0; // current turn around the target, degrees

    // Looking behind the target (backing up to something): the camera rises and pulls back to
    // `behindDistance` and `behindHeight` and aims `behindFocus` metres behind the target, easing
    // in and out at `behindSpeed` (share of the way per second).
    bool lookBehind = false;
    float behindDistance = 13;
    float behindHeight = 8;
    float behindFocus = 4.5f;
    float behindSpeed = 1.5f;
    // How far the camera has eased into the look behind: 0 not at all, 1 fully.
    float behindBlend() const { return behind_; }

    // Follows `t` and takes its preferred distance and height from the VehicleCameraSettings on it
    // or above it.
    void SetTarget(Transform* t);
    // Jumps to the follow pose at once (after a scene start or a teleport).
    void Snap();

    void Start() override;
    void LateUpdate() override;

private:
    bool Desired(Vector3& position, Quaternion& rotation) const;
    Vector3 Focus() const;
    void ReadOrbit(float dt);
    Vector3 velocity_;
    float behind_ = 0;
    float sinceDrag_ = 1e9f;
    bool dragging_ = false;
    Vector2 lastPointer_;
    Transform* lastTarget_ = nullptr;
};

} // namespace engine
