/*
 * Gives a hinge's current angle by asking the physics world, or 0 while the joint has none.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/physics/PhysicsWorld.h"

namespace engine {

float HingeJoint::angle() const { return physicsWorld() ? physicsWorld()->HingeAngle(this) : 0.f; }

} // namespace engine
