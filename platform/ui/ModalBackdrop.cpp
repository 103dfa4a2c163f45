/*
 * Gives the area a backdrop covers from the current screen size, with negative sizes taken as
 * zero.
 */
#include "platform/ui/ModalBackdrop.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

Rect ModalBackdrop::ScreenRect() const {
    const ScreenInfo& s = gameObject()->world().services.screen;
    return {0.f, 0.f, static_cast<float>(std::max(0, s.width)), static_cast<float>(std::max(0, s.height))};
}

} // namespace engine
