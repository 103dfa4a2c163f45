#pragma once
// Follows a closed route (a circuit's centre line) for a vehicle: finds how far along the route the
// vehicle is and keeps a target point a little ahead of it, further at speed. The target's pose is
// also where a lost vehicle is put back on the route.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class RouteFollower : public Component {
public:
    // --- set by the scene
    std::vector<Vector3> route;     // closed: the last point joins the first
    float lookAhead = 8;            // m ahead of the vehicle's place on the route
    float lookAheadPerSpeed = 0.45f; // extra m per m/s of speed

    // --- read
    float progress = 0;       // m along the route of the vehicle's nearest point
    Vector3 targetPosition;   // the point ahead
    Quaternion targetRotation; // facing along the route at the target

    float routeLength() const { return length_; }
    // The point and the travel direction `distance` m along the route (wrapping round).
    Vector3 PointAt(float distance) const;
    Vector3 DirectionAt(float distance) const;
    // Finds the vehicle on the route again from scratch (after it was moved).
    void Relocate();
    // Updates progress and target from the vehicle's pose; runs every physics step.
    void Follow();

    void Start() override;
    void FixedUpdate() override;

private:
    void Measure();
    float Nearest(Vector3 p, int from, int count, int& segment) const;

    std::vector<float> along_; // distance of each point from the first
    float length_ = 0;
    int segment_ = -1;
    size_t measured_ = 0;
};

} // namespace engine
