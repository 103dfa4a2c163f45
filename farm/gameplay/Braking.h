#pragma once
// The braking routine every owner of a `DecreaseSpeed` runs; only the condition differs between them.
#include <functional>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Rigidbody;
}

namespace farm {

struct Braking {
    float factor = 0.8f;     // velocity kept at each step
    float interval = 0.1f;   // seconds between steps
    float holdStill = 2.f;   // seconds a stopped body waits before it is held
    float holdKinematic = 1.f;
    float stillSpeed = 0.1f; // below this a body counts as standing
};

// While `keepBraking` holds and the body moves, its velocity is multiplied by `factor` every
// `interval`; once nearly still it is stopped, then held kinematic for a moment. Ends when the body
// is gone or the condition no longer holds. From its start until it ends, and while the condition
// holds after the body stands, the vehicle's drive input is ignored.
engine::Routine BrakeToStop(engine::Ref<engine::Rigidbody> body, std::function<bool()> keepBraking, Braking steps = {});

} // namespace farm
