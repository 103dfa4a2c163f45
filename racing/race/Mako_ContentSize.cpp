/*
 * Sets the element's local x to 6% of the screen width, 115.2 at 1920 pixels, and keeps y and z.
 */
#include "racing/race/Mako_ContentSize.h"

#include "platform/engine/Engine.h"

namespace racing {

void Mako_ContentSize::Start() {
    engine::Transform* t = transform();
    const float width = static_cast<float>(gameObject()->world().services.screen.width);
    t->localPosition = {width * kShareOfWidth, t->localPosition.value().y, t->localPosition.value().z};
}

} // namespace racing
