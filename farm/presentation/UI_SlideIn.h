#pragma once
// A panel that slides in from one side when shown and out along the same side when closed (the
// map's legend). It moves at the fixed physics rate, a smooth-step part of the way each step.
#include "farm/presentation/SlideType.h"
#include "platform/ui/RectTransform.h"

namespace farm {

class UI_SlideIn final : public engine::Component {
public:
    SlideType slideType = SlideType::FromRight;
    engine::Ref<engine::RectTransform> rectObject;
    engine::Vector2 anchoredPosition; // where it rests when open
    engine::Vector2 startingPosition; // where it is now
    float smooth = 0.2f;
    engine::Vector2 tempPosition;     // where it goes when closed (three times this, on its axis)
    bool closePanel = false;

    void OpenWindow();
    void CloseWindow();

    void Awake() override;
    void OnEnable() override { OpenWindow(); }
    void FixedUpdate() override;
};

} // namespace farm
