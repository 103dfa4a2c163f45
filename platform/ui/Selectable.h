#pragma once
// Base of everything the player can press or drag. Usable only when active in the hierarchy,
// enabled, interactable and not locked by a CanvasGroup above.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class Graphic;
class RectTransform;

// Tints multiplied into the target graphic's colour by state.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
public:
    bool interactable = true;
    // The graphic tinted by state; the Graphic on the same object when unset.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    // Its own flag and every CanvasGroup above.
    bool IsInteractable() const;
    // Active in hierarchy, enabled and interactable.
    bool IsUsable() const;
    Graphic* TargetGraphic() const;
    Color CurrentTint() const;
    RectTransform* rectTransform() const;

    // What a click does; returns whether it did anything.
    virtual bool Press() { return false; }

    // Pointer hooks, called by the EventSystem while usable.
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(Vector2 /*screenPos*/) {}
    virtual void OnDrag(Vector2 /*screenPos*/) {}

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnDisable() override;

private:
    friend class EventSystem;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

} // namespace engine
