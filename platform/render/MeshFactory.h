#pragma once
// Procedural meshes. Every mesh is indexed, with per-vertex normals, uvs and colours; triangles wind
// clockwise seen from outside (the engine's left-handed front face). Colours go into the vertex
// colours, so one white material draws a many-coloured model in one call.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Mesh.h"

namespace engine {

// Accumulates primitives under a stack of placements, then makes a Mesh.
class MeshBuilder {
public:
    MeshBuilder();

    // Later primitives are placed by `m` times the current placement.
    void Push(const Matrix4x4& m);
    void Push(Vector3 position, Quaternion rotation = Quaternion::identity(), Vector3 scale = Vector3::one()) {
        Push(Matrix4x4::TRS(position, rotation, scale));
    }
    void Pop();

    // A triangle facing `outward` (its winding is fixed to match).
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 outward);
    // A rectangle centred at `c` spanning ±u and ±v, facing Cross(u, v).
    void Quad(Vector3 c, Vector3 u, Vector3 v, Color color);
    void Box(Vector3 center, Vector3 size, Color color);
    // Along the local y axis, centred at `center`.
    void Cylinder(Vector3 center, float radius, float height, int segments, Color color, bool smooth = true,
                  bool caps = true);
    // A tube tapering from `radiusBottom` to `radiusTop` (0 gives a cone), base at `base`.
    void Frustum(Vector3 base, float radiusBottom, float radiusTop, float height, int segments, Color color,
                 bool smooth = true, bool caps = true);
    void Cone(Vector3 base, float radius, float height, int segments, Color color, bool smooth = false) {
        Frustum(base, radius, 0.f, height, segments, color, smooth, true);
    }
    void Sphere(Vector3 center, float radius, int rings, int segments, Color color, bool smooth = true);
    // A gable: triangular cross-section in x/y (width, height) running `length` along z, floor at
    // `base`.
    void Gable(Vector3 base, float width, float height, float length, Color color);
    // Another mesh, tinted (multiplied) by `tint`.
    void Append(const Mesh& mesh, Color tint = Color::white());

    MeshPtr Build(const std::string& name) const;
    const Mesh& mesh() const { return mesh_; }

private:
    std::uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv, Color c);
    void Indices(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward);
    Vector3 P(Vector3 p) const { return top().MultiplyPoint(p); }
    Vector3 N(Vector3 n) const;
    const Matrix4x4& top() const { return stack_.back(); }

    Mesh mesh_;
    std::vector<Matrix4x4> stack_;
    std::vector<Matrix4x4> normalStack_;
};

struct MeshFactory {
    static MeshPtr Box(Vector3 size = Vector3::one(), Color color = Color::white());
    static MeshPtr Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24, Color color = Color::white());
    static MeshPtr Cone(float radius = 0.5f, float height = 1.f, int segments = 24, Color color = Color::white());
    static MeshPtr Sphere(float radius = 0.5f, int rings = 12, int segments = 24, Color color = Color::white());
    // Horizontal grid facing up, centred on the origin; uv (0,0) at (-x,-z), (1,1) at (+x,+z).
    static MeshPtr Plane(float width = 10.f, float depth = 10.f, int xSegments = 10, int zSegments = 10,
                         Color color = Color::white());
    // A quad in the x/y plane facing -z (towards a camera looking along +z).
    static MeshPtr Quad(float width = 1.f, float height = 1.f, Color color = Color::white());

    struct Part {
        MeshPtr mesh;
        Matrix4x4 placement;
        Color tint = Color::white();
    };
    // One mesh out of several placed meshes.
    static MeshPtr Merge(const std::vector<Part>& parts, const std::string& name = "Merged");
};

} // namespace engine
