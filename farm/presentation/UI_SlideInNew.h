#pragma once
// A panel that slides in from one side each time it is shown, a smooth-step part of the way each
// frame, and out along the same side when closed. From the right it appears where it rests.
#include "farm/presentation/SlideType.h"
#include "platform/ui/RectTransform.h"

namespace farm {

class UI_SlideInNew final : public engine::Component {
public:
    SlideType slideType = SlideType::FromBottom;
    engine::Ref<engine::RectTransform> rectObject;
    engine::Vector2 anchoredPosition; // where it goes
    engine::Vector2 startingPosition; // where it is now
    float smooth = 0.2f;
    engine::Vector2 tempPosition;

    void OpenWindow();
    void CloseWindow();

    void Awake() override;
    void OnEnable() override { OpenWindow(); }
    void Update() override;

private:
    engine::Vector2 resting_; // where it rests when open
};

} // namespace farm
