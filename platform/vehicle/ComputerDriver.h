#pragma once
// Drives a vehicle toward its route follower's target: steers at the target and keeps to a speed
// the route's next bends allow, braking before them.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class RouteFollower;
class VehicleController;

class ComputerDriver : public Component {
public:
    // --- set by the scene
    float steerGain = 1.6f;      // steering share per share of the full lock angle toward the target
    float cornerSpeed = 55;      // km/h through the tightest bend
    float topSpeedShare = 1;     // share of the car's top speed this driver aims for on straights
    float brakeLookAhead = 35;   // m of route ahead read for bends
    float sharpBend = 80;        // degrees of bend over brakeLookAhead counted as the tightest
    bool hold = false;           // stand still with the brake on (before a start)

    // --- read: what was given to the controller at the last step
    float vertical = 0, horizontal = 0, wantedSpeed = 0;

    void Awake() override;
    void FixedUpdate() override;
    // The pedal and steering for this step, from the vehicle's pose against the route.
    void Decide();

private:
    Ref<VehicleController> vehicle_;
    Ref<RouteFollower> route_;
};

} // namespace engine
