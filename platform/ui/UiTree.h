#pragma once
// The order the interface is drawn in, shared by drawing and hit-testing: root canvases by sorting
// order, then each tree depth first (a parent before its children, later siblings on top).
#include <vector>

#include "platform/ui/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;
class GameObject;
class World;

struct UiDrawItem {
    Graphic* graphic = nullptr;
    // Screen rectangle that masks above it clip to; only meaningful when `clipped`.
    Rect clip;
    bool clipped = false;
};

// Enabled graphics of active objects under one root canvas, bottom-most first.
void CollectGraphics(Canvas* root, std::vector<UiDrawItem>& out);
// The top-most raycast target containing the point, or null.
GameObject* RaycastUI(const World& world, Vector2 screenPos);

} // namespace engine
