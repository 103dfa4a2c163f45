/*
 * Describes a mesh collider by mesh pointer, version and convex flag; without a mesh the version
 * is 0.
 */
#include "platform/physics/MeshCollider.h"

namespace engine {

ColliderShape MeshCollider::Describe() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = sharedMesh.get();
    s.meshVersion = sharedMesh ? sharedMesh->version : 0;
    s.convex = convex;
    return s;
}

} // namespace engine
