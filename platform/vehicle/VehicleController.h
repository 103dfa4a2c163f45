#pragma once
// Drives one vehicle on raycast wheels: engine torque curve, automatic gearbox with neutral and a
// travel direction, brakes, steering and a top speed limit. Only an enabled controller takes input
// (the driven vehicle); a disabled one holds its parking brake.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class RaycastVehicle;
class Rigidbody;
class Transform;
class TouchControls;

struct VehicleWheel {
    // The visual wheel, a child of the vehicle; where it sits is where the hub rests unloaded.
    Ref<Transform> wheel;
    float radius = 0.45f;
    float steer = 0;    // 1 steers with the input, -1 against it (rear steering), 0 not at all
    bool power = true;  // driven by the engine
};

// Where a controller takes its pedal and steering from. Only the player's car reads the keyboard and the
// on-screen controls; a computer or remote car is given its input through `SetDriveInput`.
enum class VehicleInputSource { Player, Computer, Remote, None };

class VehicleController : public Component {
public:
    VehicleInputSource inputSource = VehicleInputSource::Player;
    // Pedal -1..1, steering -1..1 and handbrake 0..1 of a computer or remote car (cleaned like keys).
    void SetDriveInput(float vertical, float horizontal, float handbrake) {
        givenVertical_ = vertical;
        givenHorizontal_ = horizontal;
        givenHandbrake_ = handbrake;
    }
    // The gear as a driver's display shows it: "R" reversing, "N" in neutral, else "1", "2", ...
    std::string GearLabel() const;

    // --- what the game reads and writes
    float maxSpeed = 15;      // top speed limit, km/h
    // Top speed in reverse, km/h; the lower of this and maxSpeed holds while reversing.
    float maxReverseSpeed = std::numeric_limits<float>::infinity();
    float speed = 0;          // current speed, km/h
    int direction = 1;        // travel direction: 1 forward, -1 reverse
    bool neutralGear = false; // standing in neutral: the engine drives nothing

    // --- set by the scene
    std::vector<VehicleWheel> wheels;
    float engineTorque = 700;  // N m at the top of the curve
    float minEngineRPM = 800;
    float maxEngineRPM = 2600;
    // Torque share (y) over engine speed share of maxEngineRPM (x), rising in x.
    std::vector<Vector2> torqueCurve{{0.f, 0.6f}, {0.55f, 1.f}, {1.f, 0.75f}};
    std::vector<float> gearRatios{4.f, 2.6f, 1.7f, 1.2f};
    float reverseGearRatio = 4.f;
    float finalDriveRatio = 3.5f;
    float brakeForce = 15000;       // N with the brake fully down, all wheels together
    float rollingResistance = 0.015f; // share of the vehicle's weight
    float maxSteerAngle = 35;       // degrees
    float steerSpeed = 150;         // degrees per second
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 30;
    float suspensionDamping = 3;
    float tyreGrip = 2;
    float shiftDelay = 0.4f;        // seconds between gear changes
    // The on-screen controls; found by search when unset.
    Ref<TouchControls> controls;

    // --- state, read
    int currentGear = 0;     // 0-based forward gear; reverse uses reverseGearRatio
    float engineRPM = 0;
    float throttleInput = 0; // 0..1 after the gearbox logic
    float brakeInput = 0;    // 0..1
    float steerInput = 0;    // -1..1
    float steerAngle = 0;    // degrees, front wheels
    int gearChanges = 0;     // counts up at every shift (for sounds)

    // While any hold is on, the pedal and the steering are ignored: something else is bringing the
    // vehicle to a stop (the brake still works). Holds nest; each `HoldDriveInput(true)` needs its false.
    void HoldDriveInput(bool on) { driveHolds_ = on ? driveHolds_ + 1 : (driveHolds_ > 0 ? driveHolds_ - 1 : 0); }
    bool driveInputHeld() const { return driveHolds_ > 0; }

    // Signed speed along the vehicle's forward axis, m/s.
    float forwardSpeed() const;
    RaycastVehicle* raycastVehicle() const { return vehicle_.get(); }

    VehicleController();
    ~VehicleController() override;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void BuildWheels();
    void ReadInput(float& vertical, float& horizontal, float& handbrake) const;
    void Drive(float dt);
    void PlaceWheelVisuals();
    float TorqueShare(float rpmShare) const;

    Ref<Rigidbody> body_;
    std::unique_ptr<RaycastVehicle> vehicle_;
    std::vector<Quaternion> visualRest_; // each visual's rotation relative to the chassis
    float shiftTimer_ = 0;
    float givenVertical_ = 0, givenHorizontal_ = 0, givenHandbrake_ = 0;
    int driveHolds_ = 0;
};

} // namespace engine
