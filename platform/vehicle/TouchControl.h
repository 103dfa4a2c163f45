#pragma once
// One on-screen driving control: a held button, a pedal slider or the steering wheel. Its logic
// (pressed flag, value, release animation as a timed state) does not depend on drawing; when the
// scene gives it an interface widget it follows that widget's pointer and value.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class Animation;
class Selectable;

enum class TouchControlKind { Gas, Brake, Left, Right, Handbrake, Horn, GasPedal, BrakePedal, SteeringWheel };

class TouchControl : public Component {
public:
    TouchControlKind kind = TouchControlKind::Gas;
    // The widget that shows it (a Button, or a Slider for pedals and the wheel); the Selectable on
    // this object when unset.
    Ref<Selectable> widget;
    // Played when the control is let go, if there is one ("Release" clip of the Animation here).
    Ref<Animation> animation;
    std::string releaseClip = "Release";
    float releaseDuration = 0.15f; // seconds of the release animation; pedals and wheel spring back in it

    bool pressed = false;
    float value = 0; // 0..1; the wheel -1 (left) .. 1 (right)

    // What the control asks of the vehicle: buttons 0 or 1, pedals and the wheel their value.
    float output() const;
    bool releasing() const { return releaseLeft_ > 0.f; }
    // 0 when the release animation starts, 1 when it is over.
    float releaseProgress() const;

    // Pointer (or automation) pressing and letting go.
    void Press();
    void Release();
    // Pedals and the wheel: dragged to a value (pressed while dragged).
    void Drag(float v);
    // Clears the pressed flag, stops a running animation and plays the release animation.
    void ReleaseWithAnimation();

    void Start() override;
    void Update() override;

private:
    bool IsAnalog() const;
    void PushToWidget();
    float releaseLeft_ = 0;
    float releaseFrom_ = 0;
    bool widgetDown_ = false;
    bool heldOff_ = false;
};

} // namespace engine
