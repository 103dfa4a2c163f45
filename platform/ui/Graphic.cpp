/*
 * Tells which canvas a graphic belongs to and whether the pointer can hit it.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    // Climbs on after a match, so the outermost of nested canvases wins.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

bool Graphic::IsRaycastable() const {
    // The object's own state is tested before the walks up its parents.
    if (!raycastTarget || !isActiveAndEnabled() || !rectTransform()) return false;
    Canvas* c = canvas();
    return c && c->isActiveAndEnabled() && CanvasGroup::AllowsRaycasts(gameObject());
}

} // namespace engine
