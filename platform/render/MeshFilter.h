#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"

namespace engine {

// The geometry a MeshRenderer on the same object draws. Meshes are shared: editing one changes
// every object that shows it (call Mesh::MarkChanged after edits).
class MeshFilter final : public Component {
public:
    MeshPtr sharedMesh;
    Mesh* mesh() const { return sharedMesh.get(); }
};

} // namespace engine
