/*
 * Picks the canvases of a world that are drawn as roots, in drawing order, and gives a canvas its
 * pixel scale. Enabling adds a canvas to the shared registry, disabling or destroying removes it,
 * and SortedRoots filters and sorts what the registry holds.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/CanvasScaler.h"

namespace engine {

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::scaleFactor() const {
    auto* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.f;
    const ScreenInfo& s = gameObject()->world().services.screen;
    // Sizes below 1 are raised to 1, because ScaleFor uses the reference resolution only when both
    // screen sizes are positive.
    return scaler->ScaleFor(static_cast<float>(std::max(1, s.width)), static_cast<float>(std::max(1, s.height)));
}

void Canvas::OnEnable() { Registry<Canvas>::Add(this); }
void Canvas::OnDisable() { Registry<Canvas>::Remove(this); }
void Canvas::OnDestroy() { Registry<Canvas>::Remove(this); }

std::vector<Canvas*> Canvas::SortedRoots(const World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : Registry<Canvas>::InWorld(world))
        if (c->enabled() && c->isRootCanvas()) roots.push_back(c);
    // created_ differs between canvases, so equal sorting orders still come out in one fixed
    // order.
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->created_ < b->created_;
    });
    return roots;
}

} // namespace engine
