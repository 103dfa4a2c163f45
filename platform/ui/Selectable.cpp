/*
 * Decides whether a control can be used and which tint it shows, from its own flags, the
 * CanvasGroup check and the two pointer flags that the EventSystem sets.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

bool Selectable::IsUsable() const {
    return gameObject()->activeInHierarchy() && enabled() && IsInteractable();
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

Color Selectable::CurrentTint() const {
    // The order matters: a locked control looks disabled even under the pointer. The pressed tint
    // needs the pointer still inside, so dragging off a held control shows the normal colour.
    if (!IsInteractable()) return colors.disabledColor;
    if (pointerDown_ && pointerInside_) return colors.pressedColor;
    if (pointerInside_) return colors.highlightedColor;
    return colors.normalColor;
}

void Selectable::OnDisable() {
    // Left set, these flags would make the control look hovered or held when enabled again.
    pointerInside_ = false;
    pointerDown_ = false;
}

} // namespace engine
