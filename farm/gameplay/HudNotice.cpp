/*
 * Show restarts a countdown that Update runs down in unscaled time, even while paused.
 */
#include "farm/gameplay/HudNotice.h"

#include <algorithm>

namespace farm {

void HudNotice::Show(const std::string& text) {
    if (Message) Message->text = text;
    // Keeps Left() above 0 on showing, even if Seconds is 0.
    left_ = std::max(Seconds, 0.01f);
    gameObject()->SetActive(true);
}

void HudNotice::Update() {
    left_ = std::max(0.f, left_ - engine::Time::unscaledDeltaTime());
    if (left_ == 0) gameObject()->SetActive(false);
}

} // namespace farm
