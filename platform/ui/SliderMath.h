#pragma once
// Shared by Slider and Scrollbar: placing a part along an axis of its parent, reading the pointer.
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui_detail {

struct Axis {
    bool vertical;
    bool reverse;
};
// Slider and Scrollbar each have a Direction with the same four values.
template <class Direction>
Axis AxisOf(Direction d) {
    return {d == Direction::BottomToTop || d == Direction::TopToBottom,
            d == Direction::RightToLeft || d == Direction::TopToBottom};
}

// Anchors the part from `from` to `to` (0..1 along the direction) and across the whole other axis.
inline void SetSpan(RectTransform& rt, Axis axis, float from, float to) {
    float a = axis.reverse ? 1.f - to : from, b = axis.reverse ? 1.f - from : to;
    if (axis.vertical) {
        rt.anchorMin = {0.f, a};
        rt.anchorMax = {1.f, b};
    } else {
        rt.anchorMin = {a, 0.f};
        rt.anchorMax = {b, 1.f};
    }
}

// The rectangle pointer positions are measured along: the handle's parent, else the fill's, else own.
inline RectTransform* TrackOf(RectTransform* handle, RectTransform* fill, RectTransform* own) {
    for (RectTransform* part : {handle, fill})
        if (part && part->transform()->parent())
            if (auto* p = part->transform()->parent()->gameObject()->GetComponent<RectTransform>()) return p;
    return own;
}

// Where the pointer is along the track, 0..1 in the axis's direction, leaving half a handle of
// `handleLength` pixels at each end.
inline float PointerFraction(const Rect& track, Vector2 p, Axis axis, float handleLength) {
    bool vertical = axis.vertical;
    float start = vertical ? track.yMin() : track.xMin();
    float length = (vertical ? track.height : track.width) - handleLength;
    float n = length <= 1e-4f ? 0.f : Mathf::Clamp01(((vertical ? p.y : p.x) - start - handleLength * 0.5f) / length);
    return axis.reverse ? 1.f - n : n;
}

} // namespace engine::ui_detail
