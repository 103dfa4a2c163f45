#pragma once
// Wheels on a Rigidbody: each wheel is a ray along the suspension, with spring, damper, tyre grip,
// drive force, brake and steering. The chassis collides through its own colliders.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

namespace physics {
struct VehicleRec;
} // namespace physics

class Collider;
class PhysicsWorld;
class Rigidbody;

struct WheelSettings {
    Vector3 connectionPoint;            // top of the suspension, chassis object space
    float radius = 0.4f;
    float suspensionRestLength = 0.3f;  // hub below the connection point when unloaded
    float maxSuspensionTravel = 0.3f;
    float suspensionStiffness = 30.f;   // per unit of chassis mass
    float dampingCompression = 2.3f;
    float dampingRelaxation = 4.4f;
    float frictionSlip = 2.f;           // grip: highest tyre force over the wheel's load
    float rollInfluence = 0.1f;         // below 1 keeps a fast turn from rolling the chassis over
};

struct WheelState {
    bool simulated = false; // set once a step has placed the wheel
    bool grounded = false;
    Vector3 contactPoint;
    Vector3 contactNormal;
    Collider* groundCollider = nullptr; // valid until the next step
    float suspensionLength = 0;
    Vector3 position;    // hub, world space
    Quaternion rotation; // steering and spin included, world space
    float spinDegrees = 0;
    float angularVelocity = 0; // radians per second about the axle
};

class RaycastVehicle {
public:
    explicit RaycastVehicle(Rigidbody* chassis);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    int AddWheel(const WheelSettings& settings);
    int wheelCount() const { return static_cast<int>(wheels_.size()); }
    // Tuning changes take effect at the next step. Out-of-range indices are ignored.
    WheelSettings* settings(int wheel);
    void SetEngineForce(int wheel, float newtons);
    void SetBrake(int wheel, float newtons);
    void SetSteering(int wheel, float degrees); // positive turns right
    const WheelState& state(int wheel) const;
    Rigidbody* chassis() const { return chassis_.get(); }

private:
    friend class PhysicsWorld;
    struct Wheel {
        WheelSettings settings;
        WheelState state;
        float engineForce = 0, brake = 0, steering = 0;
    };
    Ref<Rigidbody> chassis_;
    std::vector<Wheel> wheels_;
    PhysicsWorld* world_ = nullptr;
    physics::VehicleRec* rec_ = nullptr;
    bool wheelsChanged_ = true;
};

} // namespace engine
