#pragma once
#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class ToggleGroup;

class Toggle final : public Selectable {
public:
    // Assigning it directly is silent; SetIsOn notifies.
    bool isOn = false;
    // The check mark, shown while on.
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    UiEvent<bool> onValueChanged;

    // Sets the state and runs onValueChanged when it changed; the group keeps one toggle on.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // A click: flips the state when usable.
    bool Press() override;

    void Start() override { SyncGraphic(); }
    void LateUpdate() override { SyncGraphic(); }

private:
    void Set(bool on, bool notify);
    void SyncGraphic();
};

} // namespace engine
