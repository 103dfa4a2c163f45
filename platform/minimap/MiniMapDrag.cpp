/*
 * Turns pointer travel between drag events into a pan of the MiniMapView on the same object.
 */
#include "platform/minimap/MiniMapDrag.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/minimap/MiniMapView.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void MiniMapDrag::OnDrag(Vector2 screenPos) {
    const Vector2 delta = screenPos - last_;
    // Stored before the early return, so the next delta covers only travel made since this event.
    last_ = screenPos;
    auto* view = GetComponent<MiniMapView>();
    auto* rt = GetComponent<RectTransform>();
    if (!view || !rt) return;
    // Screen pixels to the view's own reference pixels.
    const float scale = std::max(rt->ScreenScale(), 1e-6f);
    view->PanBy({delta.x / scale, delta.y / scale});
}

} // namespace engine
