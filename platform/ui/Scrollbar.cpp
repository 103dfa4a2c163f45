/*
 * Keeps a value from 0 to 1 and places the handle to match. Both setters go through Set, and a
 * drag becomes a fraction of the track and takes the same path. The handle is also placed again
 * every LateUpdate, so a size or direction assigned directly takes effect without a call.
 */
#include "platform/ui/Scrollbar.h"

#include <cmath>

#include "platform/ui/RectTransform.h"
#include "platform/ui/SliderMath.h"

namespace engine {

float Scrollbar::Constrain(float v) const {
    v = Mathf::Clamp01(v);
    if (numberOfSteps > 1) {
        float steps = static_cast<float>(numberOfSteps - 1);
        // Five stops make four gaps: 0.6 * 4 = 2.4 rounds to 2, giving 0.5.
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    float before = value();
    value_ = Constrain(v);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    float s = Mathf::Clamp01(size);
    // The handle travels only the track it doesn't cover: size 0.2 at value 0.5 spans 0.4 to 0.6,
    // and value 1 ends exactly at 1.
    float start = value() * (1.f - s);
    ui_detail::SetSpan(*handle, ui_detail::AxisOf(direction), start, start + s);
}

void Scrollbar::OnDrag(Vector2 screenPos) {
    if (!IsUsable()) return;
    RectTransform* track = ui_detail::TrackOf(handleRect.get(), nullptr, rectTransform());
    if (!track) return;
    ui_detail::Axis axis = ui_detail::AxisOf(direction);
    Rect r = track->GetScreenRect();
    // Taking off the handle's length centres it on the pointer. On a 200 pixel track with a 40
    // pixel handle, a pointer 100 in gives (100 - 20) / 160 = 0.5.
    float handleLength = Mathf::Clamp01(size) * (axis.vertical ? r.height : r.width);
    SetValue(ui_detail::PointerFraction(r, screenPos, axis, handleLength));
}

} // namespace engine
