/*
 * Derives vertex normals and bounding corners from a mesh's geometry; bounds are rescanned on each
 * call, and a mesh without vertices yields the zero vector.
 */
#include "platform/engine/Mesh.h"

namespace engine {

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        auto a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // An out-of-range index skips its whole triangle.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Clockwise winding faces the viewer in a left-handed frame.
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product's length is twice the triangle's area, so larger faces weigh more.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) n = n.normalized();
    MarkChanged();
}

Vector3 Mesh::boundsMin() const {
    if (vertices.empty()) return {};
    Vector3 m = vertices[0];
    for (auto& v : vertices) m = Vector3::Min(m, v);
    return m;
}

Vector3 Mesh::boundsMax() const {
    if (vertices.empty()) return {};
    Vector3 m = vertices[0];
    for (auto& v : vertices) m = Vector3::Max(m, v);
    return m;
}

} // namespace engine
