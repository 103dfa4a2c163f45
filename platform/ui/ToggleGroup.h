#pragma once
// At most one toggle of the group is on.
#include "platform/engine/Component.h"

namespace engine {

class Toggle;

class ToggleGroup final : public Component {
public:
    // Whether the player may turn the last toggle that is on off again.
    bool allowSwitchOff = false;

    // Turns every other active toggle of the group off.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
};

} // namespace engine
