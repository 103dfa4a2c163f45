#pragma once
// Geometry as data: the renderer uploads it, mesh colliders read it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors; // optional, per vertex
    std::vector<std::uint32_t> triangles; // three indices per triangle

    // Bumped on every change so GPU copies and colliders know to refresh.
    std::uint64_t version = 1;
    void MarkChanged() { ++version; }
    void RecalculateNormals();
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
