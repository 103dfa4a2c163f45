/*
 * Turns the stored positions into world-space ribbon points, with width and colour blended by
 * point index.
 */
#include "platform/render/LineRenderer.h"

#include "platform/engine/Transform.h"

namespace engine {

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index < 0) return;
    // Any gap before the new index is filled with default points.
    if (static_cast<size_t>(index) >= positions.size()) positions.resize(static_cast<size_t>(index) + 1);
    positions[static_cast<size_t>(index)] = p;
}

std::vector<RibbonPoint> LineRenderer::RibbonPoints() const {
    std::vector<RibbonPoint> out;
    size_t n = positions.size();
    if (n == 0) return out;
    // A loop repeats its first point at the end: 4 points give 5, and t steps by 0.25.
    size_t total = loop && n > 2 ? n + 1 : n;
    for (size_t i = 0; i < total; ++i) {
        Vector3 p = positions[i % n];
        if (!useWorldSpace) p = transform()->TransformPoint(p);
        float t = total > 1 ? static_cast<float>(i) / static_cast<float>(total - 1) : 0.f;
        out.push_back({p, Mathf::LerpUnclamped(startWidth, endWidth, t), Color::Lerp(startColor, endColor, t)});
    }
    return out;
}

} // namespace engine
