#pragma once
// Reports a Selectable on the same object being held down and let go: onPress when the pointer goes
// down on it, onRelease when the pointer comes up or the selectable stops being usable while held.
// For buttons that act for as long as they are held (a counter that runs while the plus is down).
#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class PressAndHold final : public Component {
public:
    UiEvent<> onPress;
    UiEvent<> onRelease;

    bool held() const { return held_; }

    void Update() override;
    void OnDisable() override;

private:
    bool held_ = false;
};

} // namespace engine
