/*
 * Ties a collider's life to the physics world: it is added when enabled and removed when disabled
 * or destroyed.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

void Collider::Awake() { world_ = &gameObject()->world().GetOrAddSystem<PhysicsWorld>(); }

void Collider::OnEnable() {
    // Covers being enabled before Awake has run, when the physics world is not yet looked up.
    if (!world_) Awake();
    world_->Add(this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(this);
}

void Collider::SettingsChanged() {
    // Changes made before the collider has a record need no notice.
    if (world_ && rec_) world_->SettingsChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) return world_->OwnerOf(this);
    // Before Awake there is no physics world to ask, so the nearest body is searched for upwards,
    // starting at this object.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    Bounds b;
    if (world_ && world_->ColliderBounds(this, b)) return b;
    b.center = transform()->position();
    return b;
}

} // namespace engine
