#pragma once
// Flat strips through a list of points: the geometry of trails and lines.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Mesh.h"

namespace engine {

// Which way a ribbon's face points: at the eye, or up (a track lying on the ground).
enum class LineAlignment { View, Flat };

struct RibbonPoint {
    Vector3 position;
    float width = 1;
    Color color = Color::white();
};

// Replaces `out`'s geometry with a strip two vertices wide per point, smoothed through the points
// with `subdivisions` extra Catmull-Rom points per segment. Fewer than two distinct points give an
// empty mesh. uv.x runs 0..1 along the strip, uv.y across it.
void BuildRibbon(const std::vector<RibbonPoint>& points, Vector3 eye, LineAlignment alignment, int subdivisions, Mesh& out);

// Catmull-Rom position between p1 (t = 0) and p2 (t = 1).
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);

} // namespace engine
