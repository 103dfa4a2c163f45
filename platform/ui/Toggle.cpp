/*
 * Switches toggles on and off and keeps a group exclusive: both setters and a click end in Set,
 * which may refuse the change, and otherwise stores it, updates the graphic, has the group turn
 * its other toggles off and last raises the event.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace engine {

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    for (Toggle* t : gameObject()->world().FindObjectsOfType<Toggle>())
        if (t != toggle && t->group.get() == this && t->isOn && t->enabled()) t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : gameObject()->world().FindObjectsOfType<Toggle>())
        if (t->group.get() == this && t->isOn && t->enabled()) return true;
    return false;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (on == isOn) return;
    ToggleGroup* g = group.get();
    bool inActiveGroup = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (!on && inActiveGroup && !g->allowSwitchOff) {
        // The last one on stays on.
        isOn = false;
        bool others = g->AnyTogglesOn();
        isOn = true;
        if (!others) return;
    }
    // Stored before NotifyToggleOn runs: the others switch off through Set, which refuses unless
    // AnyTogglesOn already finds this toggle on.
    isOn = on;
    SyncGraphic();
    if (on && inActiveGroup) g->NotifyToggleOn(this);
    if (notify) onValueChanged.Invoke(isOn);
}

bool Toggle::Press() {
    if (!IsUsable()) return false;
    bool before = isOn;
    // Set may refuse, so the click counts as handled only if the state differs afterwards.
    SetIsOn(!isOn);
    return isOn != before;
}

void Toggle::SyncGraphic() {
    if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->SetEnabled(isOn);
}

} // namespace engine
