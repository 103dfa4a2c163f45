/*
 * Play, Stop and Update change the fade's state, and Apply then copies alpha() to the canvas
 * group.
 */
#include "farm/menus/ScreenFade.h"

#include <algorithm>

#include "platform/ui/CanvasGroup.h"

namespace farm {

void ScreenFade::Play() {
    elapsed_ = 0;
    playing_ = true;
    Apply();
}

void ScreenFade::Stop() {
    playing_ = false;
    elapsed_ = 0;
    Apply();
}

float ScreenFade::alpha() const {
    if (!playing_ || !(Duration > 0)) return 0;
    const float t = std::clamp(elapsed_ / Duration, 0.f, 1.f);
    // With a Duration of 1, 0.25 seconds gives 0.5, 0.5 gives 1 and 0.75 gives 0.5.
    return t < 0.5f ? t * 2 : (1 - t) * 2;
}

void ScreenFade::Update() {
    if (!playing_) return;
    elapsed_ += engine::Time::deltaTime();
    Apply();
}

void ScreenFade::Apply() const {
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = alpha();
}

} // namespace farm
