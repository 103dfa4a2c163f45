#pragma once
// Keeps a networked car's pose in step: the owner sends its pose (the session sends the latest once
// per tick); every other peer shows the car kinematic, `interpolationDelay` seconds behind the
// received poses, blended between the two around that moment.
#include "platform/engine/Component.h"

namespace engine {

class NetworkTransform : public Component {
public:
    float interpolationDelay = 0.1f;

    void Start() override;
    void Update() override;

private:
    bool remoteSetUp_ = false;
};

} // namespace engine
