/*
 * Turns a vehicle's place on its route into pedal and steering input once per physics step. Awake
 * looks up the controller and the route follower and switches the controller to computer input.
 * Each step then refreshes the follower, steers at its target point, picks a speed from the bends
 * ahead and hands the result to the controller.
 */
#include "platform/vehicle/ComputerDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/vehicle/RouteFollower.h"
#include "platform/vehicle/VehicleController.h"

namespace engine {

void ComputerDriver::Awake() {
    vehicle_ = GetComponent<VehicleController>();
    route_ = GetComponent<RouteFollower>();
    if (VehicleController* v = vehicle_.get()) v->inputSource = VehicleInputSource::Computer;
}

void ComputerDriver::Decide() {
    VehicleController* v = vehicle_.get();
    RouteFollower* r = route_.get();
    if (!v || !r || r->route.size() < 2) {
        vertical = horizontal = 0;
        if (v) v->SetDriveInput(0, 0, 1);
        return;
    }
    if (hold) {
        vertical = horizontal = 0;
        v->SetDriveInput(0, 0, 1);
        return;
    }
    r->Follow();
    const Vector3 local = transform()->InverseTransformPoint(r->targetPosition);
    const float angle = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    const float lock = std::max(v->maxSteerAngle, 1.f);
    // With a 30 degree lock and a gain of 1.6, a target 10 degrees off gives 10 / 30 * 1.6 = 0.53;
    // from 18.75 degrees on the wheel is at full lock.
    horizontal = std::clamp(angle / lock * steerGain, -1.f, 1.f);

    // The sharpest change of direction over the route ahead sets the speed.
    const Vector3 now = r->DirectionAt(r->progress);
    float bend = 0;
    // Samples at each quarter of the look-ahead (8.75, 17.5, 26.25 and 35 m by default); the extra
    // 0.1 keeps float rounding from dropping the last one.
    for (float d = brakeLookAhead * 0.25f; d <= brakeLookAhead + 0.1f; d += brakeLookAhead * 0.25f)
        bend = std::max(bend, Vector3::Angle(now, r->DirectionAt(r->progress + d)));
    const float top = std::max(v->maxSpeed * topSpeedShare, cornerSpeed);
    wantedSpeed = Mathf::Lerp(top, cornerSpeed, std::clamp(bend / std::max(sharpBend, 1.f), 0.f, 1.f));
    // Pointing well away from the target (after a spin): slow down so the wheel can bring it round.
    if (std::fabs(angle) > 60.f) wantedSpeed = std::min(wantedSpeed, cornerSpeed * 0.6f);
    const float speed = std::max(v->forwardSpeed(), 0.f) * 3.6f;
    // Up to 6 km/h too fast the car only coasts, so it does not flip between throttle and brake
    // around the wanted speed.
    if (speed > wantedSpeed + 6.f) vertical = -1.f;
    else if (speed > wantedSpeed) vertical = 0.f;
    else vertical = 1.f;
    v->SetDriveInput(vertical, horizontal, 0);
}

void ComputerDriver::FixedUpdate() { Decide(); }

} // namespace engine
