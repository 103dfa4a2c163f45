#pragma once
// Something the interface draws: a colour and whether the pointer can hit it.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The root canvas it is drawn on, or null when it is outside any canvas.
    Canvas* canvas() const;
    // Active, enabled, a raycast target, inside an active enabled canvas, and no group lets rays through.
    bool IsRaycastable() const;
};

} // namespace engine
