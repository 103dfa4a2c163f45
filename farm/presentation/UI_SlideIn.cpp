/*
 * Slides a panel by easing startingPosition, its current place, along one axis on each fixed step.
 * Awake records the resting place, which must happen before OpenWindow uses it; opening and
 * closing only set the ends of the slide, and FixedUpdate does the moving.
 */
#include "farm/presentation/UI_SlideIn.h"

namespace farm {

namespace {

bool AlongX(SlideType t) { return t == SlideType::FromLeft || t == SlideType::FromRight; }

} // namespace

void UI_SlideIn::Awake() {
    rectObject = GetComponent<engine::RectTransform>();
    if (rectObject) startingPosition = anchoredPosition = rectObject->anchoredPosition;
}

void UI_SlideIn::OpenWindow() {
    closePanel = false;
    const engine::Vector2 screen = SlideScreenSize(*this);
    // From off screen on its side to where it rests, however often it is opened.
    startingPosition = anchoredPosition;
    switch (slideType) {
    // The left and bottom sides negate the resting offset too: resting at 100 on a 1280 wide
    // screen, the panel starts at -1380.
    case SlideType::FromLeft: startingPosition.x = -screen.x - anchoredPosition.x; break;
    case SlideType::FromTop: startingPosition.y = anchoredPosition.y + screen.y; break;
    case SlideType::FromBottom: startingPosition.y = -screen.y - anchoredPosition.y; break;
    case SlideType::FromRight: startingPosition.x = anchoredPosition.x + screen.x; break;
    }
    tempPosition = startingPosition;
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

void UI_SlideIn::CloseWindow() {
    const engine::Vector2 screen = SlideScreenSize(*this);
    // Measured from where the panel is now, so it can be closed in the middle of opening.
    const engine::Vector2 p = rectObject ? rectObject->anchoredPosition : startingPosition;
    switch (slideType) {
    case SlideType::FromBottom: tempPosition.y = -screen.y - p.y; break;
    case SlideType::FromTop: tempPosition.y = p.y + screen.y; break;
    case SlideType::FromLeft: tempPosition.x = -screen.x - p.x; break;
    case SlideType::FromRight: tempPosition.x = p.x + screen.x; break;
    }
    closePanel = true;
}

void UI_SlideIn::FixedUpdate() {
    const float w = SlideWeight(smooth);
    const bool x = AlongX(slideType);
    // Tripling the closing target lengthens each step: from -100 on a 1280 wide screen,
    // tempPosition is 1180 and the target 3540, so the first step at weight 0.104 covers about
    // 379.
    const float target = closePanel ? 3.f * (x ? tempPosition.x : tempPosition.y) : (x ? anchoredPosition.x : anchoredPosition.y);
    float& current = x ? startingPosition.x : startingPosition.y;
    current += (target - current) * w;
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

} // namespace farm
