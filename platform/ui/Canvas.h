#pragma once
// The root of an interface tree, drawn over the whole screen (overlay only). A Canvas below another
// Canvas is just a grouping node of its parent's tree.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace engine {

class World;

class Canvas final : public Component, public Registered<Canvas> {
public:
    Canvas() : created_(nextCreated_++) {}

    // Higher orders draw on top and are hit first.
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // Reference pixels to screen pixels, from the CanvasScaler beside it (1 without one).
    float scaleFactor() const;

    // Active, enabled root canvases, bottom-most first (sorting order, then creation order).
    // Kept in the world's list of canvases, so finding them never walks the whole scene.
    static std::vector<Canvas*> SortedRoots(const World& world);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::uint64_t created_; // creation order, which breaks ties of sorting order
    static inline std::uint64_t nextCreated_ = 0;
};

} // namespace engine
