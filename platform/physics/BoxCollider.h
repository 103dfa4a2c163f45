#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::one();
    ColliderShape Describe() const override;
};

} // namespace engine
