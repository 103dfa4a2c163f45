#pragma once
// A value between minValue and maxValue, shown by a fill and a handle and dragged by the pointer.
#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Stretched from the start of its parent to the value (or, with a Filled Image, filled to it).
    Ref<RectTransform> fillRect;
    // Anchored at the value along its parent, the track that pointer positions are measured on.
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    // Always inside the current range (and whole when asked).
    float value() const { return Constrain(value_); }
    // Clamps (and rounds); runs onValueChanged when the value changed. Not-a-number is ignored.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    // Moves the fill and handle to the value.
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
