/*
 * A box shape whose centre and size notify the collider when they change; size starts at one.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Named through BoxCollider because SettingsChanged is protected in the base; its owner type
    // is still Collider.
    Watched<Vector3, Collider, &BoxCollider::SettingsChanged> center{this};
    Watched<Vector3, Collider, &BoxCollider::SettingsChanged> size{this, Vector3::one()};
    ColliderShape Describe() const override;
};

} // namespace engine
