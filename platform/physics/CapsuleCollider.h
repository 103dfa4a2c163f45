#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// Height is end to end, caps included; direction is the axis (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    ColliderShape Describe() const override;
};

} // namespace engine
