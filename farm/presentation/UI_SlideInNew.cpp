/*
 * Eases a panel towards a movable target once per frame. Here anchoredPosition is that target:
 * CloseWindow moves it past the edge and OpenWindow puts it back from resting_, which Awake
 * records and nothing else changes.
 */
#include "farm/presentation/UI_SlideInNew.h"

namespace farm {

void UI_SlideInNew::Awake() {
    rectObject = GetComponent<engine::RectTransform>();
    if (rectObject) startingPosition = anchoredPosition = resting_ = rectObject->anchoredPosition;
}

void UI_SlideInNew::OpenWindow() {
    const engine::Vector2 screen = SlideScreenSize(*this);
    // A closed panel opens towards where it rests again.
    anchoredPosition = resting_;
    switch (slideType) {
    case SlideType::FromLeft: startingPosition.x = -screen.x - resting_.x; break;
    case SlideType::FromTop: startingPosition.y = resting_.y + screen.y; break;
    case SlideType::FromBottom: startingPosition.y = -screen.y - resting_.y; break;
    // Leaves the current place alone: the first opening finds the panel at rest, while reopening
    // after a close slides it back from wherever it had got to.
    case SlideType::FromRight: break;
    }
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

void UI_SlideInNew::CloseWindow() {
    const engine::Vector2 screen = SlideScreenSize(*this);
    // Out along its own side, past the edge.
    switch (slideType) {
    // The extra quarter carries the target beyond the edge: a height of 720 gives -900.
    case SlideType::FromBottom: anchoredPosition.y = -screen.y * 1.25f; break;
    case SlideType::FromTop: anchoredPosition.y = screen.y * 1.25f; break;
    case SlideType::FromLeft: anchoredPosition.x = -screen.x * 1.25f; break;
    case SlideType::FromRight: anchoredPosition.x = screen.x * 1.25f; break;
    }
}

void UI_SlideInNew::Update() {
    // A smooth of 0 holds the panel still, and 1 puts it on the target in one frame.
    const float w = SlideWeight(smooth);
    if (slideType == SlideType::FromLeft || slideType == SlideType::FromRight)
        startingPosition.x += (anchoredPosition.x - startingPosition.x) * w;
    else
        startingPosition.y += (anchoredPosition.y - startingPosition.y) * w;
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

} // namespace farm
