/*
 * Sphere shape for the physics world; its centre and radius are watched, with SettingsChanged as
 * their callback.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Watched<Vector3, Collider, &SphereCollider::SettingsChanged> center{this};
    Watched<float, Collider, &SphereCollider::SettingsChanged> radius{this, 0.5f};
    ColliderShape Describe() const override;
};

} // namespace engine
