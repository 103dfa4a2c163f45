#pragma once
#include "platform/engine/Component.h"

namespace engine {

// A vehicle's preferred follow-camera distance and height, taken when the camera is pointed at it.
class VehicleCameraSettings : public Component {
public:
    float distance = 8;
    float height = 3;
};

} // namespace engine
