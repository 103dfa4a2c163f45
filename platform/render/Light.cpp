/*
 * Derives a light's unit direction from its transform and picks a world's first registered light,
 * or null.
 */
#include "platform/render/Light.h"

#include "platform/engine/Transform.h"

namespace engine {

Vector3 Light::direction() const { return transform()->forward().normalized(); }

Light* Light::Sun(const World& world) {
    auto lights = Registry<Light>::InWorld(world);
    return lights.empty() ? nullptr : lights.front();
}

} // namespace engine
