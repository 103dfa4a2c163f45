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
inline Axis AxisOf(bool vertical, bool reverse) { return {vertical, reverse}; }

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

// Where the pointer is along the track, 0..1, leaving half a handle of `handleLength` pixels at each end.
inline float PointerFraction(const Rect& track, Vector2 p, bool vertical, float handleLength) {
    float start = vertical ? track.yMin() : track.xMin();
    float length = (vertical ? track.height : track.width) - handleLength;
    if (length <= 1e-4f) return 0.f;
    return Mathf::Clamp01(((vertical ? p.y : p.x) - start - handleLength * 0.5f) / length);
}

} // namespace engine::ui_detail
