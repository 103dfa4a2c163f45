#pragma once
// Press, drag and release of the pointer (first touch, else the left mouse button) on any interface
// rectangle: the EventSystem sends them to the first active, enabled handler at or above the
// raycast-target graphic that was pressed. The handler that took the press gets the drags and the
// release, wherever the pointer goes.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/UiEvent.h"

namespace engine {

struct PointerEventData {
    Vector2 position;      // screen pixels, origin bottom-left
    Vector2 pressPosition; // where the press began
    Vector2 delta;         // travel since the last event of this press
};

class PointerHandler final : public Component {
public:
    UiEvent<const PointerEventData&> onPointerDown, onDrag, onPointerUp;
    // Travel in pixels from the press before the first drag; later moves drag at once.
    float dragThreshold = 5.f;

    bool isPressed() const { return pressed_; }
    bool isDragging() const { return dragging_; }

    void OnDisable() override {
        pressed_ = false;
        dragging_ = false;
    }

private:
    friend class EventSystem;
    bool pressed_ = false, dragging_ = false;
};

} // namespace engine
