#pragma once
// A handle moving along a track: a scroll position 0..1, or a switch with a few steps.
#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Scrollbar final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    // Share of the track the handle covers, 0..1.
    float size = 0.2f;
    // 0 or 1: continuous; otherwise the value snaps to that many evenly spaced stops.
    int numberOfSteps = 0;
    UiEvent<float> onValueChanged;

    float value() const { return Constrain(value_); }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void UpdateVisuals();

    bool HandlesDrag() const override { return true; }
    void OnPointerDown(Vector2 screenPos) override { OnDrag(screenPos); }
    void OnDrag(Vector2 screenPos) override;

    void Start() override { UpdateVisuals(); }
    void LateUpdate() override { UpdateVisuals(); }

private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    float value_ = 0.f;
};

} // namespace engine
