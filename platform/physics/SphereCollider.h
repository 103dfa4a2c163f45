#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    ColliderShape Describe() const override;
};

} // namespace engine
