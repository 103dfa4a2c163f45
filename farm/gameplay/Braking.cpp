#include "farm/gameplay/Braking.h"

#include "platform/physics/Rigidbody.h"

namespace farm {

engine::Routine BrakeToStop(engine::Ref<engine::Rigidbody> body, std::function<bool()> keepBraking, Braking b) {
    for (;;) {
        // Step 1: slow down while the condition holds.
        if (!body || !(body->velocity.magnitude() > b.stillSpeed && keepBraking())) co_return;
        body->velocity = body->velocity * b.factor;
        co_await engine::WaitForSeconds{b.interval};
        if (!body) co_return;
        // Step 2: once nearly still, stop and hold it for a moment.
        if (body->velocity.magnitude() < b.stillSpeed) {
            body->velocity = engine::Vector3::zero();
            co_await engine::WaitForSeconds{b.holdStill};
            if (!body) co_return;
            body->isKinematic = true;
            co_await engine::WaitForSeconds{b.holdKinematic};
            if (!body) co_return;
            body->isKinematic = false;
        }
    }
}

} // namespace farm
