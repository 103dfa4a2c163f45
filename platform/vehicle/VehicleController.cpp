/*
 * Turns pedal, steering and handbrake input into engine force, brake and steering angle for each
 * raycast wheel. Awake builds the wheels from the scene's settings; each fixed step Drive reads
 * the input, settles direction and gear, limits the speed, and then writes to the wheels. Update
 * copies the simulated wheel poses to the visuals. The wheels list, the raycast vehicle and
 * visualRest_ share one index order, so they must stay in step.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/TouchControls.h"

namespace engine {
namespace {
constexpr float kMsToKmh = 3.6f;
constexpr float kStandingStill = 0.5f; // m/s: below this the gearbox may change direction

// Speed over the ground, km/h: the wheels' suspension impulse of the step just taken shows up in the
// body's vertical velocity of a standing vehicle, so travel along the chassis's up axis is left out.
float GroundSpeed(const Rigidbody* rb, const Transform* t) {
    Vector3 up = t->up();
    Vector3 v = rb->velocity;
    return (v - up * Vector3::Dot(v, up)).magnitude() * kMsToKmh;
}
} // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

float VehicleController::forwardSpeed() const {
    Rigidbody* rb = body_.get();
    return rb ? Vector3::Dot(rb->velocity, transform()->forward()) : 0.f;
}

void VehicleController::Awake() {
    body_ = GetComponent<Rigidbody>();
    // Without a body vehicle_ stays null, which the methods that use the wheels check before doing
    // anything.
    if (!body_) {
        Debug::LogError("vehicle '" + gameObject()->name + "' has no Rigidbody to drive");
        return;
    }
    vehicle_ = std::make_unique<RaycastVehicle>(body_.get());
    BuildWheels();
}

// Wheel, suspension and grip settings are read only here, during Awake, so later edits to those
// fields do not reach the simulated wheels.
void VehicleController::BuildWheels() {
    Transform* chassis = transform();
    Quaternion inv = Quaternion::Inverse(chassis->rotation());
    visualRest_.clear();
    for (const VehicleWheel& w : wheels) {
        WheelSettings s;
        Vector3 hub;
        if (Transform* t = w.wheel.get()) {
            // Undoes the chassis's position and rotation but not its scale, so the hub offset
            // stays in world units.
            hub = inv * (t->position() - chassis->position());
            visualRest_.push_back((inv * t->rotation()).normalized());
        } else {
            // A wheel without a visual still gets an entry, which keeps the later indices matched.
            visualRest_.push_back(Quaternion::identity());
        }
        // The suspension hangs down from this point, so an unloaded wheel rests at the visual's
        // place: a hub at height 0.45 with rest length 0.3 connects at 0.75.
        s.connectionPoint = hub + Vector3::up() * suspensionRestLength;
        s.radius = w.radius;
        s.suspensionRestLength = suspensionRestLength;
        s.maxSuspensionTravel = suspensionRestLength;
        s.suspensionStiffness = suspensionStiffness;
        s.dampingCompression = suspensionDamping * 0.8f;
        s.dampingRelaxation = suspensionDamping;
        s.frictionSlip = tyreGrip;
        vehicle_->AddWheel(s);
    }
}

void VehicleController::Start() {
    if (!controls) controls = FindObjectOfType<TouchControls>();
}

void VehicleController::OnDisable() {
    // Not driven: engine off, parking brake on.
    throttleInput = 0;
    if (!vehicle_) return;
    // Half the full brake shared by the wheels: 15000 N over four wheels gives 1875 N each. The
    // values stay set because Drive no longer runs to replace them.
    float hold = brakeForce * 0.5f / std::max<int>(1, vehicle_->wheelCount());
    for (int i = 0; i < vehicle_->wheelCount(); ++i) {
        vehicle_->SetEngineForce(i, 0);
        vehicle_->SetBrake(i, hold);
    }
}

void VehicleController::OnDestroy() { vehicle_.reset(); }

namespace {
// Named once: every player vehicle reads these every fixed step.
struct AxisName {
    static const std::string& Vertical() {
        static const std::string name = "Vertical";
        return name;
    }
    static const std::string& Horizontal() {
        static const std::string name = "Horizontal";
        return name;
    }
    static const std::string& Brake() {
        static const std::string name = "Brake";
        return name;
    }
};
} // namespace

// Picks the raw values by source, then applies the input hold and cleans all three, so Drive can
// count on finite values within range.
void VehicleController::ReadInput(float& vertical, float& horizontal, float& handbrake) const {
    switch (inputSource) {
    case VehicleInputSource::Player:
        vertical = Input::GetAxis(AxisName::Vertical());
        horizontal = Input::GetAxis(AxisName::Horizontal());
        handbrake = Input::GetAxis(AxisName::Brake());
        if (TouchControls* c = controls.get(); c && c->gameObject()->activeInHierarchy()) {
            // Axis and touch input add up and may reach 2 here; the clamp below brings the sum
            // back to 1.
            vertical += c->vertical();
            horizontal += c->horizontal();
            handbrake = std::max(handbrake, c->handbrake());
        }
        break;
    case VehicleInputSource::Computer:
    case VehicleInputSource::Remote:
        vertical = givenVertical_;
        horizontal = givenHorizontal_;
        handbrake = givenHandbrake_;
        break;
    case VehicleInputSource::None:
        vertical = horizontal = 0.f;
        handbrake = 1.f;
        break;
    }
    // The handbrake is left alone, so a held vehicle can still be braked.
    if (driveInputHeld()) vertical = horizontal = 0.f;
    // The finite test comes first because std::clamp would let NaN through.
    auto clean = [](float v, float lo) { return std::isfinite(v) ? std::clamp(v, lo, 1.f) : 0.f; };
    vertical = clean(vertical, -1.f);
    horizontal = clean(horizontal, -1.f);
    handbrake = clean(handbrake, 0.f);
}

// Interpolates between neighbouring curve points and holds the end values outside them. On the
// default curve 0.275 lies halfway from 0.6 to 1.0 and gives 0.8. Points with equal x skip the
// division by zero.
float VehicleController::TorqueShare(float x) const {
    if (torqueCurve.empty()) return 1.f;
    if (x <= torqueCurve.front().x) return torqueCurve.front().y;
    for (size_t i = 1; i < torqueCurve.size(); ++i) {
        const Vector2& a = torqueCurve[i - 1];
        const Vector2& b = torqueCurve[i];
        if (x <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return torqueCurve.back().y;
}

void VehicleController::FixedUpdate() {
    if (!vehicle_) return;
    Drive(Time::deltaTime());
}

void VehicleController::Drive(float dt) {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    float vertical, horizontal, handbrake;
    ReadInput(vertical, horizontal, handbrake);
    steerInput = horizontal;

    float v = forwardSpeed();
    speed = GroundSpeed(rb, transform());

    // Gearbox: standing still, the pedal picks the direction; no pedal is neutral.
    if (std::fabs(v) < kStandingStill) {
        if (vertical > 0.05f) {
            direction = 1;
            neutralGear = false;
        } else if (vertical < -0.05f) {
            direction = -1;
            neutralGear = false;
        } else {
            neutralGear = true;
        }
    } else if (vertical != 0.f) {
        neutralGear = false;
    }
    // The field is public, so a value other than 1 or -1 set elsewhere is put back to forward
    // before it is used as a sign.
    if (direction != 1 && direction != -1) direction = 1;

    // Positive means the pedal agrees with the travel direction: pedal -1 in reverse is full
    // throttle, but in forward it is full brake.
    float along = vertical * static_cast<float>(direction);
    float throttle = neutralGear ? 0.f : std::max(along, 0.f);
    float brake = std::max(std::max(-along, 0.f), handbrake);
    bool movingAgainst = v * static_cast<float>(direction) < -kStandingStill;
    if (movingAgainst && throttle > 0.f) {
        brake = std::max(brake, throttle); // rolling the wrong way: stop first
        throttle = 0;
    }

    // Top speed: the drive fades out over the last few km/h and brakes past the limit.
    float limit = std::isfinite(maxSpeed) ? std::max(maxSpeed, 0.f) : 0.f;
    // The infinite default leaves maxSpeed in force, and NaN is ignored.
    if (direction < 0 && !std::isnan(maxReverseSpeed)) limit = std::min(limit, std::max(maxReverseSpeed, 0.f));
    float speedAlong = std::fabs(v) * kMsToKmh;
    // For a limit of 15 km/h the band is 0.6: throttle fades from 14.4, is half at 14.7 and gone
    // at 15. Braking starts above 15.3 and is 0.25 at 15.6. The 0.3 minimum avoids dividing by
    // zero when the limit is 0.
    float band = std::max(0.04f * limit, 0.3f);
    throttle *= std::clamp((limit - speedAlong) / band, 0.f, 1.f);
    if (speedAlong > limit + 0.5f * band) brake = std::max(brake, std::clamp((speedAlong - limit) / (4.f * band), 0.1f, 1.f));

    // Automatic gears on forward travel.
    float radius = wheels.empty() ? 0.45f : std::max(wheels[0].radius, 0.05f);
    // Metres per second to wheel turns per minute: 5 m/s on a 0.45 m radius is about 106, which
    // first gear at 4 times 3.5 raises to about 1485 engine rpm.
    float wheelRpm = std::fabs(v) / radius * 60.f / (2.f * Mathf::PI);
    int gears = static_cast<int>(gearRatios.size());
    // Keeps the index valid if the ratio list shrank; with an empty list it is 0 and ratioOf
    // returns the reverse ratio.
    currentGear = std::clamp(currentGear, 0, std::max(gears - 1, 0));
    shiftTimer_ = std::max(0.f, shiftTimer_ - dt);
    auto ratioOf = [&](int g) {
        if (direction < 0 || gears == 0) return reverseGearRatio;
        return gearRatios[static_cast<size_t>(g)];
    };
    float rpm = wheelRpm * ratioOf(currentGear) * finalDriveRatio;
    if (direction > 0 && gears > 0 && shiftTimer_ == 0.f) {
        int before = currentGear;
        // The thresholds lie far enough apart to stop hunting with the default ratios: shifting up
        // from first at 2210 rpm lands near 1437, well above the 1040 that shifts down.
        if (rpm > 0.85f * maxEngineRPM && currentGear < gears - 1) ++currentGear;
        else if (rpm < 0.4f * maxEngineRPM && currentGear > 0) --currentGear;
        if (currentGear != before) {
            ++gearChanges;
            shiftTimer_ = shiftDelay;
            // Torque below must use the speed in the new gear, not the old one.
            rpm = wheelRpm * ratioOf(currentGear) * finalDriveRatio;
        }
    }
    if (direction < 0) currentGear = 0;
    // Lifts the floor with the throttle, by default from 800 to 1070 rpm, so a standing vehicle
    // has a usable point on the torque curve.
    float idle = minEngineRPM + (maxEngineRPM - minEngineRPM) * 0.15f * throttle;
    engineRPM = std::max(rpm, idle);
    // The cut-off tests the wheel-driven rpm: at maxEngineRPM or above the engine gives no torque.
    float torque = rpm < maxEngineRPM ? engineTorque * TorqueShare(engineRPM / maxEngineRPM) * throttle : 0.f;
    float drive = torque * ratioOf(currentGear) * finalDriveRatio / radius * static_cast<float>(direction);

    int powered = 0;
    for (const auto& w : wheels) powered += w.power ? 1 : 0;
    int n = std::max<int>(1, vehicle_->wheelCount());
    float weight = rb->mass * 9.81f;
    float rolling = weight * rollingResistance / static_cast<float>(n);
    bool hold = throttle == 0.f && std::fabs(v) < kStandingStill; // keeps a standing vehicle from creeping
    // Rolling resistance is part of the brake value. A 1000 kg vehicle on four wheels gets about
    // 37 N per wheel from it, plus 1875 N each while the standing hold is on.
    float brakeEach = (std::max(brake, hold ? 0.5f : 0.f) * brakeForce) / static_cast<float>(n) + rolling;

    float target = horizontal * maxSteerAngle;
    steerAngle = Mathf::MoveTowards(steerAngle, target, steerSpeed * dt);
    throttleInput = throttle;
    brakeInput = brake;
    for (int i = 0; i < vehicle_->wheelCount() && i < static_cast<int>(wheels.size()); ++i) {
        const VehicleWheel& w = wheels[static_cast<size_t>(i)];
        // A wheel gets either drive or brake, never both, so even a slight brake cuts the engine
        // force. Drive is split among powered wheels, braking among all of them.
        bool drives = w.power && powered > 0 && drive != 0.f && brake == 0.f;
        vehicle_->SetEngineForce(i, drives ? drive / static_cast<float>(powered) : 0.f);
        vehicle_->SetBrake(i, drives ? 0.f : brakeEach);
        vehicle_->SetSteering(i, steerAngle * w.steer);
    }
    // A sleeping body has to be woken, or a vehicle at rest would not answer the new input.
    if (throttle > 0.f || brake > 0.f || std::fabs(horizontal) > 0.f) rb->WakeUp();
}

std::string VehicleController::GearLabel() const {
    // Direction is tested before neutral, so a vehicle standing after reversing still shows "R".
    if (direction < 0) return "R";
    if (neutralGear) return "N";
    return std::to_string(currentGear + 1);
}

void VehicleController::Update() {
    if (Rigidbody* rb = body_.get()) speed = GroundSpeed(rb, transform());
    PlaceWheelVisuals();
}

void VehicleController::PlaceWheelVisuals() {
    if (!vehicle_) return;
    for (int i = 0; i < vehicle_->wheelCount() && i < static_cast<int>(wheels.size()); ++i) {
        Transform* t = wheels[static_cast<size_t>(i)].wheel.get();
        if (!t) continue;
        const WheelState& s = vehicle_->state(i);
        // Leaves the visual where it is until the wheel has a simulated pose.
        if (!s.simulated) continue;
        t->SetPosition(s.position);
        // The rest rotation goes on the right so that it applies first, keeping the model's own
        // orientation under the steering and spin.
        t->SetRotation(s.rotation * visualRest_[static_cast<size_t>(i)]);
    }
}

} // namespace engine
