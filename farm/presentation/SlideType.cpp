/*
 * Gives sliding panels their travel distance and their easing weight.
 */
#include "farm/presentation/SlideType.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace farm {

engine::Vector2 SlideScreenSize(const engine::Component& panel) {
    const engine::ScreenInfo& s = panel.gameObject()->world().services.screen;
    engine::Vector2 size{static_cast<float>(std::max(1, s.width)), static_cast<float>(std::max(1, s.height))};
    if (auto* rt = panel.GetComponent<engine::RectTransform>()) {
        // Screen pixels per reference pixel of the panel's anchored position.
        const engine::Vector2 k = rt->ParentScreenScale();
        // Skips a scale near zero, which would blow up the division, and keeps raw pixels; 1920
        // pixels at scale 1.5 become 1280.
        if (k.x > 1e-6f && k.y > 1e-6f) size = {size.x / k.x, size.y / k.y};
    }
    return size;
}

// The default smooth of 0.2 gives 0.04 * 2.6 = 0.104.
float SlideWeight(float smooth) {
    const float s = std::clamp(smooth, 0.f, 1.f);
    return s * s * (3.f - 2.f * s);
}

} // namespace farm
