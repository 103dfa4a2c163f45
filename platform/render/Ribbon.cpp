/*
 * Turns a list of points into a flat strip mesh: near-duplicate points are dropped, the rest are
 * smoothed into a denser path, and the path is widened into vertex pairs joined by triangles. The
 * path is measured before vertices are made, because uv.x is a share of its total length.
 */
#include "platform/render/Ribbon.h"

#include <algorithm>

namespace engine {

Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    // At t = 0 only p1 is left and at t = 1 the other terms cancel to p2, so the curve passes
    // through the given points.
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 + (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) * 0.5f;
}

void BuildRibbon(const std::vector<RibbonPoint>& input, Vector3 eye, LineAlignment alignment, int subdivisions, Mesh& out) {
    out.vertices.clear();
    out.normals.clear();
    out.uv.clear();
    out.colors.clear();
    out.triangles.clear();

    // Drop points on top of each other: they have no direction.
    std::vector<RibbonPoint> pts;
    pts.reserve(input.size());
    // Compared with the last point kept; the limit is squared, so it means 1e-5 units.
    for (const auto& p : input)
        if (pts.empty() || (p.position - pts.back().position).sqrMagnitude() > 1e-10f) pts.push_back(p);
    if (pts.size() < 2) {
        out.MarkChanged();
        return;
    }

    std::vector<RibbonPoint> path;
    int sub = std::clamp(subdivisions, 0, 16);
    path.reserve(pts.size() * static_cast<size_t>(sub + 1));
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const RibbonPoint& a = pts[i];
        const RibbonPoint& b = pts[i + 1];
        // An end point lacks a neighbour, so one is mirrored across it: a = 0 and b = 2 give p0 =
        // -2.
        Vector3 p0 = i > 0 ? pts[i - 1].position : a.position * 2.f - b.position;
        Vector3 p3 = i + 2 < pts.size() ? pts[i + 2].position : b.position * 2.f - a.position;
        for (int s = 0; s <= sub; ++s) {
            // t stops short of 1 because the next segment starts there: sub = 1 gives 0 and 0.5.
            // The very last point is added after the loop.
            float t = static_cast<float>(s) / static_cast<float>(sub + 1);
            RibbonPoint q;
            q.position = sub > 0 ? CatmullRom(p0, a.position, b.position, p3, t) : a.position;
            q.width = Mathf::LerpUnclamped(a.width, b.width, t);
            q.color = Color::Lerp(a.color, b.color, t);
            path.push_back(q);
        }
    }
    path.push_back(pts.back());

    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += Vector3::Distance(path[i - 1].position, path[i].position);
    float run = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        Vector3 prev = path[i > 0 ? i - 1 : i].position;
        Vector3 next = path[i + 1 < path.size() ? i + 1 : i].position;
        Vector3 tangent = (next - prev).normalized();
        Vector3 normal = alignment == LineAlignment::Flat ? Vector3::up() : (eye - path[i].position).normalized();
        Vector3 side = Vector3::Cross(normal, tangent).normalized();
        // A tangent along the line to the eye, or straight up in Flat, leaves no side direction;
        // world forward then stands in for the normal.
        if (side.sqrMagnitude() == 0.f) side = Vector3::Cross(Vector3::forward(), tangent).normalized();
        if (i > 0) run += Vector3::Distance(path[i - 1].position, path[i].position);
        float u = total > 0.f ? run / total : 0.f;
        float h = path[i].width * 0.5f;
        out.vertices.push_back(path[i].position - side * h);
        out.vertices.push_back(path[i].position + side * h);
        out.normals.push_back(normal);
        out.normals.push_back(normal);
        out.uv.push_back({u, 0});
        out.uv.push_back({u, 1});
        out.colors.push_back(path[i].color);
        out.colors.push_back(path[i].color);
        if (i > 0) {
            // b is the first vertex of the previous pair, so the two triangles join (b, b + 1) to
            // the new pair (b + 2, b + 3).
            auto b = static_cast<std::uint32_t>(out.vertices.size() - 4);
            out.triangles.insert(out.triangles.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        }
    }
    out.MarkChanged();
}

} // namespace engine
