#pragma once
// Turns and spins the wheel models of a remote networked car from its synchronised input and wheel
// speed. On the car this process drives, and in a game that is not networked, it does nothing: the
// car's own driving components place its wheels.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Transform;
}

namespace racing {

class Mako_SyncData;

class Mako_NetworkWheels : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> frontWheels;      // steering pivots
    std::vector<engine::Ref<engine::Transform>> frontWheelsChild; // the spinning model under each pivot
    std::vector<engine::Ref<engine::Transform>> rearWheels;
    std::vector<engine::Vector3> fWRotation, rWRotation;          // rest local angles, taken at start
    engine::Ref<Mako_SyncData> syncVars;
    float yVelocity = 0;         // smoothing state shared by the front pivots
    float maxWheelRotation = 45; // degrees at full steering
    float xRotation = 0;         // not used

    void Awake() override;
    void Update() override;

private:
    bool Remote() const;
};

} // namespace racing
