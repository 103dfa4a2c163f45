/*
 * Forwards the static query and layer calls to the PhysicsWorld of the current world. Gravity and
 * the trigger default are process-wide statics instead, which ResetStatics puts back.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {
// Looked up again on each call, so the static functions follow whichever world is current at that
// moment.
PhysicsWorld& Current() { return World::Current().GetOrAddSystem<PhysicsWorld>(); }
} // namespace

// Registered with ProcessState in the header. The values repeat the initialisers there, so both
// places have to change together.
void Physics::ResetStatics() {
    gravity = {0.f, -9.81f, 0.f};
    queriesHitTriggers = true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // The null pointer stands for the hit record: this overload only answers whether something was
    // hit.
    return Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return Current().Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    return Current().RaycastAll(origin, direction, maxDistance, layerMask, q);
}

void Physics::RaycastFan(Vector3 origin, std::span<FanRay> rays, int layerMask, QueryTriggerInteraction q) {
    Current().RaycastFan(origin, rays, layerMask, q);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    return Current().OverlapSphere(position, radius, layerMask, q);
}

void Physics::SyncTransforms() { Current().SyncTransforms(); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { Current().IgnoreLayerCollision(a, b, ignore); }

bool Physics::GetIgnoreLayerCollision(int a, int b) { return Current().GetIgnoreLayerCollision(a, b); }

} // namespace engine
