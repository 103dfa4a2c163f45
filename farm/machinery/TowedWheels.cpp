/*
 * Each late frame projects the movement since the last one onto the forward axis and turns the
 * wheels to match, so sideways sliding turns nothing.
 */
#include "farm/machinery/TowedWheels.h"

#include <cmath>

namespace farm {

void TowedWheels::Start() {
    last_ = transform()->position();
    rest_.clear();
    for (const auto& w : Wheels) rest_.push_back(w ? w->localRotation : engine::Quaternion::identity());
}

void TowedWheels::LateUpdate() {
    const engine::Vector3 now = transform()->position();
    const float rolled = engine::Vector3::Dot(now - last_, transform()->forward());
    last_ = now;
    if (Radius <= 0 || !std::isfinite(rolled)) return;
    // At Radius 0.4, rolling 0.4 m adds about 57.3 degrees; the wrap keeps the sum small and
    // precise.
    degrees_ = std::fmod(degrees_ + rolled / Radius * engine::Mathf::Rad2Deg, 360.f);
    for (size_t i = 0; i < Wheels.size() && i < rest_.size(); ++i)
        if (engine::Transform* w = Wheels[i].get()) w->localRotation = rest_[i] * engine::Quaternion::Euler(degrees_, 0, 0);
}

} // namespace farm
