#pragma once
// Stand-in for the vehicle package (platform/vehicle). Delete on merging it.
#include <vector>

#include "platform/engine/Engine.h"

namespace engine {

// One driven vehicle; the enabled flag of the component says whether it takes input.
class VehicleController final : public Component {
public:
    float maxSpeed = 15;   // top speed limit, km/h
    float speed = 0;       // current speed, km/h
    int direction = 1;     // 1 forward
    bool neutralGear = false;
};

class VehicleCamera final : public Component {
public:
    Ref<Transform> target;
    float distance = 8;
    float height = 3;
    bool orbitInTPS = true;
    bool zoomOut = false;
    bool zoomIn = false;
};

class VehicleCameraSettings final : public Component {
public:
    float distance = 8;
    float height = 3;
};

// The on-screen driving controls.
class TouchControls final : public Component {
public:
    void ReleaseAll() {}
};

} // namespace engine
