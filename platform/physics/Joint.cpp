/*
 * Looks up the PhysicsWorld of the object's world, registers the joint there on enable and takes
 * it out on disable or destroy.
 */
#include "platform/physics/Joint.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void Joint::Awake() { world_ = &gameObject()->world().GetOrAddSystem<PhysicsWorld>(); }

void Joint::OnEnable() {
    // Covers an enable that arrives before Awake has set the world.
    if (!world_) Awake();
    world_->Add(this);
}

void Joint::OnDisable() {
    if (world_) world_->Remove(this);
}

void Joint::OnDestroy() {
    if (world_) world_->Remove(this);
}

} // namespace engine
