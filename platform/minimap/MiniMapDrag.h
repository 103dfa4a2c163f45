#pragma once
// Dragging a map view with the pointer pans it (the full-screen map). Sits on the view's object,
// whose picture takes the pointer; buttons drawn on the map still take their own presses.
#include "platform/engine/Math.h"
#include "platform/ui/Selectable.h"

namespace engine {

class MiniMapView;

class MiniMapDrag final : public Selectable {
public:
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(Vector2 screenPos) override { last_ = screenPos; }
    void OnDrag(Vector2 screenPos) override;

private:
    Vector2 last_{0, 0};
};

} // namespace engine
