#include "platform/ui/PressAndHold.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Selectable.h"

namespace engine {

void PressAndHold::Update() {
    auto* selectable = GetComponent<Selectable>();
    const bool down = selectable && selectable->IsUsable() && selectable->isPointerDown();
    if (down == held_) return;
    held_ = down;
    if (down) onPress.Invoke();
    else onRelease.Invoke();
}

void PressAndHold::OnDisable() {
    // A screen closed while a button is held must not leave it held.
    if (!held_) return;
    held_ = false;
    onRelease.Invoke();
}

} // namespace engine
