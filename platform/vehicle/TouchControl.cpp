/*
 * Keeps a control's pressed flag and value in step with its widget and with calls from game code.
 * Update compares the widget's pointer state with that of the previous frame and calls Drag, Press
 * or Release. A release starts a countdown, which Update runs down while it eases pedals and the
 * wheel back to zero and writes the value to the slider.
 */
#include "platform/vehicle/TouchControl.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace engine {

bool TouchControl::IsAnalog() const {
    return kind == TouchControlKind::GasPedal || kind == TouchControlKind::BrakePedal ||
           kind == TouchControlKind::SteeringWheel;
}

float TouchControl::output() const {
    if (IsAnalog()) return value;
    return pressed ? 1.f : 0.f;
}

float TouchControl::releaseProgress() const {
    if (releaseLeft_ <= 0.f || releaseDuration <= 0.f) return 1.f;
    return 1.f - releaseLeft_ / releaseDuration;
}

void TouchControl::Press() {
    pressed = true;
    releaseLeft_ = 0;
    if (!IsAnalog()) value = 1;
}

void TouchControl::Release() {
    // A second release would otherwise restart the countdown and the clip.
    if (!pressed) return;
    ReleaseWithAnimation();
}

void TouchControl::Drag(float v) {
    // std::clamp would let NaN through to the output, so the last good value is kept instead.
    if (std::isnan(v)) return;
    float lo = kind == TouchControlKind::SteeringWheel ? -1.f : 0.f;
    pressed = true;
    releaseLeft_ = 0;
    value = std::clamp(v, lo, 1.f);
}

void TouchControl::ReleaseWithAnimation() {
    pressed = false;
    // If the finger is still down when the game releases the control, this stops Update from
    // pressing it again next frame. After an ordinary lift it is set as well, and the next touch
    // clears it.
    heldOff_ = widgetDown_;
    if (!IsAnalog()) value = 0;
    releaseFrom_ = value;
    releaseLeft_ = std::max(releaseDuration, 0.f);
    if (releaseLeft_ == 0.f && IsAnalog()) value = 0;
    if (!animation) animation = GetComponent<Animation>();
    if (Animation* a = animation.get()) {
        a->Stop();
        a->Play(releaseClip);
    }
    PushToWidget();
}

void TouchControl::Start() {
    if (!widget) widget = GetComponent<Selectable>();
    if (!animation) animation = GetComponent<Animation>();
}

void TouchControl::PushToWidget() {
    if (auto* slider = dynamic_cast<Slider*>(widget.get())) slider->SetValueWithoutNotify(value);
}

void TouchControl::Update() {
    // Follow the widget: the pointer held on it presses, letting go releases.
    // A control released by the game stays released until the finger lifts and presses again.
    if (Selectable* w = widget.get()) {
        bool down = w->isPointerDown();
        if (down && !widgetDown_) heldOff_ = false;
        if (down && !heldOff_) {
            if (auto* slider = dynamic_cast<Slider*>(w); slider && IsAnalog())
                Drag(slider->value());
            else if (!pressed)
                Press();
        } else if (!down && widgetDown_ && pressed) {
            Release();
        }
        // Stored last, because the checks above, and the release they trigger, need the previous
        // frame's state.
        widgetDown_ = down;
    }
    if (releaseLeft_ > 0.f) {
        // Interface time: the release plays on while the game is paused.
        releaseLeft_ = std::max(0.f, releaseLeft_ - Time::unscaledDeltaTime());
        if (IsAnalog()) {
            // A pedal let go at 0.8 with 0.05 s of 0.15 s left stands at 0.8 * (0.05 / 0.15) =
            // 0.27.
            value = releaseDuration > 0.f ? releaseFrom_ * (releaseLeft_ / releaseDuration) : 0.f;
            PushToWidget();
        }
    }
}

} // namespace engine
