/*
 * Projects the vehicle onto a closed line of points and places a target further along it. Measure
 * stores each point's distance from the start and the total length, Nearest turns a position into
 * such a distance, and PointAt and DirectionAt turn distances back into places and headings.
 * Follow chains these each physics step and remembers the matched segment so that the next search
 * can stay local; Relocate drops that memory first.
 */
#include "platform/vehicle/RouteFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
namespace {
constexpr float kLostDistance = 40.f; // m off the route: search the whole route again
}

void RouteFollower::Measure() {
    along_.assign(route.size(), 0.f);
    length_ = 0;
    for (size_t i = 0; i < route.size(); ++i) {
        along_[i] = length_;
        // The last pass wraps to the first point, so the closing piece counts too: a square with
        // 10 m sides gives starts 0, 10, 20, 30 and a length of 40.
        length_ += (route[(i + 1) % route.size()] - route[i]).magnitude();
    }
    measured_ = route.size();
    // An index kept from a route of another size may not exist any more, so the next search covers
    // the whole route.
    segment_ = -1;
}

Vector3 RouteFollower::PointAt(float d) const {
    if (route.empty()) return {};
    if (route.size() == 1 || length_ <= 0.f) return route[0];
    d = std::fmod(d, length_);
    if (d < 0) d += length_;
    // The first start beyond d is one past the segment that holds d. On that square, d = 25 finds
    // 30 at index 3, so i = 2, 5 m into the third side. The first start is 0 and d is not negative
    // here, so the subtraction cannot go below 0.
    const size_t i = static_cast<size_t>(std::upper_bound(along_.begin(), along_.end(), d) - along_.begin()) - 1;
    const Vector3 a = route[i], b = route[(i + 1) % route.size()];
    const float seg = (b - a).magnitude();
    return seg > 1e-5f ? a + (b - a) * ((d - along_[i]) / seg) : a;
}

Vector3 RouteFollower::DirectionAt(float d) const {
    Vector3 dir = PointAt(d + 1.f) - PointAt(d - 1.f);
    dir.y = 0;
    return dir.sqrMagnitude() > 1e-8f ? dir.normalized() : Vector3::forward();
}

// The nearest point over `count` segments starting at `from`; returns its distance along the route.
float RouteFollower::Nearest(Vector3 p, int from, int count, int& segment) const {
    const int n = static_cast<int>(route.size());
    float best = 1e30f, at = 0;
    for (int k = 0; k < count; ++k) {
        // The window may begin before the first point: from = -2 with 4 points gives -2 % 4 = -2,
        // then 2 after adding n.
        const int i = ((from + k) % n + n) % n;
        const Vector3 a = route[static_cast<size_t>(i)], b = route[static_cast<size_t>((i + 1) % n)];
        const Vector3 ab = b - a;
        const float len2 = ab.sqrMagnitude();
        const float t = len2 > 1e-8f ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        Vector3 q = a + ab * t - p;
        // Height is left out when segments are compared, so a vehicle above or below the line
        // still matches the piece nearest in plan.
        q.y = 0;
        const float d2 = q.sqrMagnitude();
        if (d2 < best) {
            best = d2;
            segment = i;
            at = along_[static_cast<size_t>(i)] + std::sqrt(len2) * t;
        }
    }
    return at;
}

void RouteFollower::Relocate() { segment_ = -1; Follow(); }

void RouteFollower::Follow() {
    if (route.size() < 2) return;
    if (measured_ != route.size()) Measure();
    const Vector3 p = transform()->position();
    const int n = static_cast<int>(route.size());
    int seg = segment_;
    if (seg < 0) {
        progress = Nearest(p, 0, n, seg);
    } else {
        // Only a short window around the last place: a circuit that passes near itself is not skipped.
        progress = Nearest(p, seg - 2, std::min(n, 10), seg);
        if ((PointAt(progress) - p).magnitude() > kLostDistance) progress = Nearest(p, 0, n, seg);
    }
    segment_ = seg;
    if (progress >= length_ - 1e-3f) progress = 0; // the end of the last piece is the start
    float v = 0;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) v = rb->velocity.magnitude();
    const float ahead = lookAhead + lookAheadPerSpeed * (std::isfinite(v) ? v : 0.f);
    targetPosition = PointAt(progress + ahead);
    targetRotation = Quaternion::LookRotation(DirectionAt(progress + ahead));
}

void RouteFollower::Start() { Relocate(); }
void RouteFollower::FixedUpdate() { Follow(); }

} // namespace engine
