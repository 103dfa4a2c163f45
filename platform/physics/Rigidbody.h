#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/Physics.h"

namespace engine {

namespace physics {
struct BodyRec;
} // namespace physics

class PhysicsWorld;

enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) == static_cast<std::uint32_t>(flag);
}

// How a dynamic body is drawn between fixed steps. Interpolate: from just before LateUpdate until
// drawing ends its Transform holds a blend of its last two step poses by the share of the next step
// already elapsed (one step behind, never ahead); FixedUpdate, physics, Update and everything
// outside the frame's drawing see the simulated pose. Kinematic bodies are drawn at their Transform.
enum class RigidbodyInterpolation { None, Interpolate };

// A simulated body. Dynamic bodies move by forces and write their pose to the Transform after each
// fixed step; kinematic bodies follow their Transform (also under a moving parent) and push others.
// The fields are read at every fixed step, so game code sets them as plain values.
class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    Vector3 centerOfMass; // local, relative to the object's origin
    // World space; angular in radians per second. Written back after each step; a value set by game
    // code replaces the body's at the next step.
    Vector3 velocity;
    Vector3 angularVelocity;

    // The body's pose (the Transform's until the body exists). Setting it teleports body and Transform.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    // Kinematic: moves there during the next step, pushing what is in the way. Dynamic: is put there
    // at the next step, velocities kept, and an interpolating body is drawn blended into it (no snap).
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    // Applied at the next fixed step (forces last for that one step).
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;

    struct Pending {
        Vector3 force, torque;          // newtons, newton metres (this step)
        Vector3 impulse, angularImpulse; // applied as velocity changes
        Vector3 torqueImpulse;           // newton metre seconds, through the inertia
        bool hasMovePosition = false, hasMoveRotation = false;
        Vector3 movePosition;
        Quaternion moveRotation;
        bool sleep = false, wake = false;
    } pending_;
    PhysicsWorld* world_ = nullptr;
    physics::BodyRec* rec_ = nullptr; // the world's record while the body is simulated
};

} // namespace engine
