#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// Height is end to end, caps included; direction is the axis (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
public:
    Watched<Vector3, Collider, &CapsuleCollider::SettingsChanged> center{this};
    Watched<float, Collider, &CapsuleCollider::SettingsChanged> radius{this, 0.5f};
    Watched<float, Collider, &CapsuleCollider::SettingsChanged> height{this, 2.f};
    Watched<int, Collider, &CapsuleCollider::SettingsChanged> direction{this, 1};
    ColliderShape Describe() const override;
};

} // namespace engine
