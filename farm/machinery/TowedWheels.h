#pragma once
// Turns a towed machine's wheels as far as the machine rolls, forwards or backwards.
#include <vector>

#include "platform/engine/Engine.h"

namespace farm {

class TowedWheels final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> Wheels;
    float Radius = 0.4f; // metres

    void Start() override;
    void LateUpdate() override;

private:
    engine::Vector3 last_;
    std::vector<engine::Quaternion> rest_;
    float degrees_ = 0;
};

} // namespace farm
