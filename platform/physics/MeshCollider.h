#pragma once
#include "platform/engine/Mesh.h"
#include "platform/physics/Collider.h"

namespace engine {

// Triangles of a mesh. Non-convex meshes suit static and kinematic bodies; on a dynamic body the
// convex hull of the vertices is used. The mesh is re-read when its version changes; since a mesh
// changes without telling, the physics world compares the mesh and its version at every step.
class MeshCollider : public Collider {
public:
    MeshPtr sharedMesh;
    bool convex = false;
    ColliderShape Describe() const override;
};

} // namespace engine
