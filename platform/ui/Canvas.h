#pragma once
// The root of an interface tree, drawn over the whole screen (overlay only). A Canvas below another
// Canvas is just a grouping node of its parent's tree.
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class World;

class Canvas final : public Component {
public:
    // Higher orders draw on top and are hit first.
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // Reference pixels to screen pixels, from the CanvasScaler beside it (1 without one).
    float scaleFactor() const;

    // Active, enabled root canvases, bottom-most first (sorting order, then creation order).
    static std::vector<Canvas*> SortedRoots(const World& world);
};

} // namespace engine
