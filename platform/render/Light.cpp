#include "platform/render/Light.h"

#include "platform/engine/Transform.h"

namespace engine {

Vector3 Light::direction() const { return transform()->forward().normalized(); }

Light* Light::Sun(const World& world) {
    for (Light* l : Registry<Light>::All())
        if (&l->gameObject()->world() == &world) return l;
    return nullptr;
}

} // namespace engine
