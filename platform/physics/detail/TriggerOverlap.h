#pragma once
// Internal to platform/physics. Trigger pairs only need to know whether the shapes meet, not how:
// for boxes and spheres (also as children of a body's compound) an exact overlap test replaces
// Bullet's contact generation. Each overlapping pair of parts keeps one manifold with one point, so
// the usual manifold scan sees triggers the same way, and a pair that is not processed (both sides
// asleep) keeps its last state.
#include <btBulletCollisionCommon.h>

namespace engine::bt {

class TriggerAwareDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override;
};

// Exact tests on Bullet's shapes in world space; touching counts as overlapping.
bool BoxesOverlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb);
bool SphereBoxOverlap(btScalar radius, const btVector3& centre, const btBoxShape& b, const btTransform& tb);

} // namespace engine::bt
