/*
 * Builds meshes from simple shapes. The shape methods of MeshBuilder add vertices through Vertex,
 * which applies the placement on top of the stack, and then add triangles through Indices, which
 * settles the winding from an outward direction. Build hands out a copy of the result. The factory
 * functions wrap one builder each, except Plane, which fills its mesh directly and so must get the
 * winding right by itself.
 */
#include "platform/render/MeshFactory.h"

#include <algorithm>

namespace engine {
namespace {
Matrix4x4 NormalMatrix(const Matrix4x4& m) {
    // Inverse transpose of the upper 3x3 keeps normals perpendicular under non-uniform scale.
    Matrix4x4 inv = m.inverse(), out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.at(r, c) = inv.at(c, r);
    return out;
}
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Raises too low a count to the least that still forms the shape, and caps the mesh size at 256
// steps.
int Segs(int n, int lo) { return std::clamp(n, lo, 256); }
} // namespace

MeshBuilder::MeshBuilder() {
    stack_.push_back(Matrix4x4::identity());
    normalStack_.push_back(Matrix4x4::identity());
}

// The new placement is relative to the current one. The normal matrix is taken from the whole
// product, so nested scales are handled together.
void MeshBuilder::Push(const Matrix4x4& m) {
    stack_.push_back(top() * m);
    normalStack_.push_back(NormalMatrix(stack_.back()));
}

void MeshBuilder::Pop() {
    // The identity at the bottom stays, so top() has a value even after one Pop too many.
    if (stack_.size() > 1) {
        stack_.pop_back();
        normalStack_.pop_back();
    }
}

// Normalised again because the normal matrix may scale.
Vector3 MeshBuilder::N(Vector3 n) const { return normalStack_.back().MultiplyVector(n).normalized(); }

std::uint32_t MeshBuilder::Vertex(Vector3 p, Vector3 n, Vector2 uv, Color c) {
    mesh_.vertices.push_back(P(p));
    mesh_.normals.push_back(N(n));
    mesh_.uv.push_back(uv);
    mesh_.colors.push_back(c);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

// The corners must already be in the mesh and are therefore placed, while outward is still in
// local space and is carried over by N. If the placed corners wind against it, b and c trade
// places. Under a scale of -1 in x, for example, the cross product comes out opposite to the
// carried normal, and the swap restores the facing.
void MeshBuilder::Indices(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward) {
    const auto& v = mesh_.vertices;
    Vector3 n = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (n.sqrMagnitude() < 1e-14f) return; // degenerate (cone tips)
    if (Vector3::Dot(n, N(outward)) < 0.f) std::swap(b, c);
    mesh_.triangles.insert(mesh_.triangles.end(), {a, b, c});
}

// Makes three vertices of its own, so the face is flat shaded. outward only has to lie on the
// right side, as the exact normal comes from the corners.
void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, Color color, Vector3 outward) {
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    if (Vector3::Dot(n, outward) < 0.f) n = -n;
    auto i0 = Vertex(a, n, {0, 0}, color), i1 = Vertex(b, n, {1, 0}, color), i2 = Vertex(c, n, {0.5f, 1}, color);
    Indices(i0, i1, i2, n);
}

// c is the centre, and u and v are half edges. The face points along u x v, so swapping them turns
// it round.
void MeshBuilder::Quad(Vector3 c, Vector3 u, Vector3 v, Color color) {
    Vector3 n = Vector3::Cross(u, v).normalized();
    auto a = Vertex(c - u - v, n, {0, 0}, color), b = Vertex(c + u - v, n, {1, 0}, color);
    auto d = Vertex(c + u + v, n, {1, 1}, color), e = Vertex(c - u + v, n, {0, 1}, color);
    Indices(a, b, d, n);
    Indices(a, d, e, n);
}

void MeshBuilder::Box(Vector3 c, Vector3 size, Color color) {
    Vector3 h = size * 0.5f;
    Vector3 X{h.x, 0, 0}, Y{0, h.y, 0}, Z{0, 0, h.z};
    // Each pair is ordered so that its cross product points out of the box: Y x Z is +x, Z x Y is
    // -x.
    Quad(c + X, Y, Z, color);
    Quad(c - X, Z, Y, color);
    Quad(c + Y, Z, X, color);
    Quad(c - Y, X, Z, color);
    Quad(c + Z, X, Y, color);
    Quad(c - Z, Y, X, color);
}

// base is the centre of the bottom ring. A top radius of 0 makes a cone.
void MeshBuilder::Frustum(Vector3 base, float rb, float rt, float height, int segments, Color color, bool smooth, bool caps) {
    int n = Segs(segments, 3);
    rb = std::max(0.f, rb);
    rt = std::max(0.f, rt);
    auto ring = [&](float a, float r, float y) { return base + Vector3{r * std::cos(a), y, r * std::sin(a)}; };
    // Perpendicular to the slanted side: radii 1 and 0 with height 1 give a normal tilted up by 45
    // degrees.
    auto sideNormal = [&](float a) { return Vector3{std::cos(a) * height, rb - rt, std::sin(a) * height}.normalized(); };
    const float step = 2.f * Mathf::PI / static_cast<float>(n);
    if (smooth) {
        std::uint32_t first = 0;
        // One column more than there are sides: the last lies on the first but has u = 1, so the
        // texture doesn't run backwards across the seam.
        for (int i = 0; i <= n; ++i) {
            float a = step * static_cast<float>(i), u = static_cast<float>(i) / static_cast<float>(n);
            auto b = Vertex(ring(a, rb, 0), sideNormal(a), {u, 0}, color);
            Vertex(ring(a, rt, height), sideNormal(a), {u, 1}, color);
            if (i == 0) first = b;
        }
        for (int i = 0; i < n; ++i) {
            // Bottom and top vertices alternate, so side 1 uses first + 2 to first + 5.
            std::uint32_t b0 = first + static_cast<std::uint32_t>(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
            Vector3 out = sideNormal(step * (static_cast<float>(i) + 0.5f));
            Indices(b0, b1, t1, out);
            // On a cone both top corners coincide and Indices drops this triangle.
            Indices(b0, t1, t0, out);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
            // One normal from the middle of the side, shared by its own four vertices, gives the
            // facet its hard edges.
            Vector3 out = sideNormal(step * (static_cast<float>(i) + 0.5f));
            auto b0 = Vertex(ring(a0, rb, 0), out, {0, 0}, color), b1 = Vertex(ring(a1, rb, 0), out, {1, 0}, color);
            auto t1 = Vertex(ring(a1, rt, height), out, {1, 1}, color), t0 = Vertex(ring(a0, rt, height), out, {0, 1}, color);
            Indices(b0, b1, t1, out);
            Indices(b0, t1, t0, out);
        }
    }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
        float r = end == 0 ? rb : rt, y = end == 0 ? 0.f : height;
        if (r <= 0.f) continue;
        Vector3 nrm = end == 0 ? Vector3::down() : Vector3::up();
        // Caps get their own vertices, because their normals differ from those of the sides on the
        // same ring.
        auto centre = Vertex(base + Vector3{0, y, 0}, nrm, {0.5f, 0.5f}, color);
        std::uint32_t first = 0;
        for (int i = 0; i <= n; ++i) {
            float a = step * static_cast<float>(i);
            auto v = Vertex(ring(a, r, y), nrm, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}, color);
            if (i == 0) first = v;
        }
        for (int i = 0; i < n; ++i) Indices(centre, first + static_cast<std::uint32_t>(i), first + static_cast<std::uint32_t>(i + 1), nrm);
    }
}

void MeshBuilder::Cylinder(Vector3 center, float radius, float height, int segments, Color color, bool smooth, bool caps) {
    Frustum(center - Vector3{0, height * 0.5f, 0}, radius, radius, height, segments, color, smooth, caps);
}

void MeshBuilder::Sphere(Vector3 c, float radius, int rings, int segments, Color color, bool smooth) {
    int nr = Segs(rings, 2), ns = Segs(segments, 3);
    // Unit direction for a ring and segment; ring 0 is the bottom pole and ring nr the top one.
    auto at = [&](int ri, int si) {
        float th = Mathf::PI * static_cast<float>(ri) / static_cast<float>(nr);
        float ph = 2.f * Mathf::PI * static_cast<float>(si) / static_cast<float>(ns);
        return Vector3{std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
    };
    if (smooth) {
        auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int r = 0; r <= nr; ++r)
            for (int s = 0; s <= ns; ++s) {
                Vector3 d = at(r, s);
                Vertex(c + d * radius, d, {static_cast<float>(s) / static_cast<float>(ns), static_cast<float>(r) / static_cast<float>(nr)}, color);
            }
        // A row holds ns + 1 vertices, as the seam column is doubled.
        auto idx = [&](int r, int s) { return first + static_cast<std::uint32_t>(r * (ns + 1) + s); };
        for (int r = 0; r < nr; ++r)
            for (int s = 0; s < ns; ++s) {
                Vector3 out = (at(r, s) + at(r + 1, s + 1)).normalized();
                Indices(idx(r, s), idx(r, s + 1), idx(r + 1, s + 1), out);
                Indices(idx(r, s), idx(r + 1, s + 1), idx(r + 1, s), out);
            }
        return;
    }
    for (int r = 0; r < nr; ++r)
        for (int s = 0; s < ns; ++s) {
            Vector3 a = c + at(r, s) * radius, b = c + at(r, s + 1) * radius;
            Vector3 d = c + at(r + 1, s + 1) * radius, e = c + at(r + 1, s) * radius;
            Vector3 out = (at(r, s) + at(r + 1, s + 1)).normalized();
            // Next to a pole one half of the cell has no area. Triangle would add its vertices
            // before Indices rejects it, so it is skipped here.
            if (r > 0) Triangle(a, b, d, color, out);
            if (r + 1 < nr) Triangle(a, d, e, color, out);
        }
}

// Two slopes and two end triangles; the underside stays open.
void MeshBuilder::Gable(Vector3 base, float width, float height, float length, Color color) {
    float hw = width * 0.5f, hl = length * 0.5f;
    Vector3 l0 = base + Vector3{-hw, 0, -hl}, r0 = base + Vector3{hw, 0, -hl}, t0 = base + Vector3{0, height, -hl};
    Vector3 l1 = base + Vector3{-hw, 0, hl}, r1 = base + Vector3{hw, 0, hl}, t1 = base + Vector3{0, height, hl};
    // Sloped roof faces.
    Vector3 leftN = Vector3::Cross(t0 - l0, Vector3::forward()).normalized();
    // The cross product may point into the roof. For width 2 and height 1 it is along (1, -1, 0)
    // and is turned to (-1, 1, 0); the right side mirrors it in x.
    if (leftN.x > 0) leftN = -leftN;
    Vector3 rightN{-leftN.x, leftN.y, leftN.z};
    auto slope = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
        auto i0 = Vertex(a, n, {0, 0}, color), i1 = Vertex(b, n, {1, 0}, color), i2 = Vertex(c, n, {1, 1}, color), i3 = Vertex(d, n, {0, 1}, color);
        Indices(i0, i1, i2, n);
        Indices(i0, i2, i3, n);
    };
    slope(l0, l1, t1, t0, leftN);
    slope(r0, r1, t1, t0, rightN);
    Triangle(l0, r0, t0, color, Vector3::back());
    Triangle(l1, r1, t1, color, Vector3::forward());
}

void MeshBuilder::Append(const Mesh& m, Color tint) {
    auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        // Missing attributes fall back to an up normal, zero uv and white, so the lists stay
        // equally long.
        Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
        Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        Vertex(m.vertices[i], n, uv, Mul(c, tint));
    }
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        std::uint32_t a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
        // Checked before the corners are read below; a triangle with a bad index is left out.
        if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) continue;
        // Placement may mirror; keep the source's facing.
        Vector3 out = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        Indices(first + a, first + b, first + c, out);
    }
}

// Returns a copy, so the builder can go on and build again without touching earlier results.
MeshPtr MeshBuilder::Build(const std::string& name) const {
    auto m = std::make_shared<Mesh>(mesh_);
    m->name = name;
    m->MarkChanged();
    return m;
}

// ---------------------------------------------------------------- factory

MeshPtr MeshFactory::Box(Vector3 size, Color color) {
    MeshBuilder b;
    b.Box({}, size, color);
    return b.Build("Box");
}

MeshPtr MeshFactory::Cylinder(float radius, float height, int segments, Color color) {
    MeshBuilder b;
    b.Cylinder({}, radius, height, segments, color);
    return b.Build("Cylinder");
}

MeshPtr MeshFactory::Cone(float radius, float height, int segments, Color color) {
    MeshBuilder b;
    // The cone stands on y = 0, whereas Cylinder and Sphere are centred on the origin.
    b.Frustum({}, radius, 0.f, height, segments, color, true, true);
    return b.Build("Cone");
}

MeshPtr MeshFactory::Sphere(float radius, int rings, int segments, Color color) {
    MeshBuilder b;
    b.Sphere({}, radius, rings, segments, color);
    return b.Build("Sphere");
}

// Centred on the origin, with shared vertices: 2 by 1 cells make 6 vertices and 4 triangles.
MeshPtr MeshFactory::Plane(float width, float depth, int xs, int zs, Color color) {
    xs = Segs(xs, 1);
    zs = Segs(zs, 1);
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    for (int z = 0; z <= zs; ++z)
        for (int x = 0; x <= xs; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(xs), v = static_cast<float>(z) / static_cast<float>(zs);
            m->vertices.push_back({(u - 0.5f) * width, 0, (v - 0.5f) * depth});
            m->normals.push_back(Vector3::up());
            m->uv.push_back({u, v});
            m->colors.push_back(color);
        }
    auto idx = [&](int x, int z) { return static_cast<std::uint32_t>(z * (xs + 1) + x); };
    for (int z = 0; z < zs; ++z)
        for (int x = 0; x < xs; ++x)
            // Clockwise seen from above: (x,z) -> (x,z+1) -> (x+1,z+1).
            m->triangles.insert(m->triangles.end(), {idx(x, z), idx(x, z + 1), idx(x + 1, z + 1), idx(x, z), idx(x + 1, z + 1), idx(x + 1, z)});
    m->MarkChanged();
    return m;
}

MeshPtr MeshFactory::Quad(float width, float height, Color color) {
    MeshBuilder b;
    // Passing up before right makes the face point to -z, and uv.x runs up the height.
    b.Quad({}, Vector3{0, height * 0.5f, 0}, Vector3{width * 0.5f, 0, 0}, color);
    return b.Build("Quad");
}

MeshPtr MeshFactory::Merge(const std::vector<Part>& parts, const std::string& name) {
    MeshBuilder b;
    for (const auto& p : parts) {
        if (!p.mesh) continue;
        // Pushed and popped per part, so one placement doesn't carry over to the next.
        b.Push(p.placement);
        b.Append(*p.mesh, p.tint);
        b.Pop();
    }
    return b.Build(name);
}

} // namespace engine
