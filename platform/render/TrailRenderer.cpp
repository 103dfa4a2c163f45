/*
 * Records where a moving object has been and turns that into ribbon points. Late updates expire
 * old points at the deque's front and append new ones at its back; RibbonPoints walks it
 * backwards, deriving width and colour from age.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

void TrailRenderer::OnEnable() {
    Registry<TrailRenderer>::Add(this);
    // A trail shown again starts where the object is, not where it was hidden.
    points_.clear();
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::LateUpdate() {
    double now = gameObject()->world().time.time;
    while (!points_.empty() && now - points_.front().time >= static_cast<double>(time)) points_.pop_front();
    // Expiry has already run, so a trail that stops emitting still fades out.
    if (!emitting) return;
    Vector3 p = transform()->position();
    // Distance is measured from the last stored point, so slow movement adds up across frames.
    if (points_.empty() || Vector3::Distance(points_.back().position, p) >= minVertexDistance) points_.push_back({p, now});
}

std::vector<RibbonPoint> TrailRenderer::RibbonPoints() const {
    std::vector<RibbonPoint> out;
    double now = gameObject()->world().time.time;
    float life = time > 0.f ? time : 1e-3f;
    auto make = [&](Vector3 pos, double born) {
        // With time 5, a point 2 seconds old gets t = 0.4.
        float t = Mathf::Clamp01(static_cast<float>(now - born) / life);
        return RibbonPoint{pos, Mathf::LerpUnclamped(startWidth, endWidth, t), Color::Lerp(startColor, endColor, t)};
    };
    if (emitting) out.push_back(make(transform()->position(), now));
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) out.push_back(make(it->position, it->time));
    return out;
}

} // namespace engine
