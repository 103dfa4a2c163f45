/*
 * Holds a value within a range and mirrors it in the fill and the handle. Assigned values,
 * normalized values and drags all end in Set, which constrains, redraws and then notifies if
 * asked. The range can be changed directly at any time, because value() constrains the stored
 * number on each read and LateUpdate redraws from it.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SliderMath.h"

namespace engine {

float Slider::Constrain(float v) const {
    // The ends are put in order first, so a range running from 10 down to 0 clamps properly.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    // Read through value(), so the comparison uses the old number as the present range shows it,
    // not as it was stored.
    float before = value();
    value_ = Constrain(v);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue, maxValue)) return 0.f;
    return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n)) return;
    // The ends keep their given order here: from 10 down to 0, n = 0.25 gives 7.5.
    SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n)));
}

void Slider::UpdateVisuals() {
    ui_detail::Axis axis = ui_detail::AxisOf(direction);
    float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        auto* image = fill->GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            image->fillAmount = n;
            // A Filled image shows the value through fillAmount, so its rectangle must cover the
            // whole track. Shrinking it as well would apply the value twice, and 0.5 would look
            // like a quarter.
            ui_detail::SetSpan(*fill, axis, 0.f, 1.f);
        } else {
            ui_detail::SetSpan(*fill, axis, 0.f, n);
        }
    }
    // Both anchors sit at the same point, so the handle's length along the track comes from its
    // own sizeDelta.
    if (RectTransform* handle = handleRect.get()) ui_detail::SetSpan(*handle, axis, n, n);
}

void Slider::OnDrag(Vector2 screenPos) {
    if (!IsUsable()) return;
    RectTransform* track = ui_detail::TrackOf(handleRect.get(), fillRect.get(), rectTransform());
    if (!track) return;
    // With no handle length taken off, the pointer reaches 0 and 1 at the very ends of the track.
    SetNormalizedValue(ui_detail::PointerFraction(track->GetScreenRect(), screenPos, ui_detail::AxisOf(direction), 0.f));
}

} // namespace engine
