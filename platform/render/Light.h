#pragma once
// The sun: a directional light shining along its transform's forward axis. The renderer uses the
// first enabled one (lambert diffuse over hemisphere ambient, optional shadow map).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace engine {

enum class LightShadows { None, Soft };

class Light final : public Component, public Registered<Light> {
public:
    Color color = {1.f, 0.95f, 0.84f, 1};
    float intensity = 0.9f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.7f;  // 0: shadows invisible, 1: only ambient in shadow
    float shadowDistance = 60.f;  // metres from the eye covered by the shadow map

    // Unit vector the light travels along (world space).
    Vector3 direction() const;

    // The light a world with this light's owner renders with, or null.
    static Light* Sun(const World& world);

    void OnEnable() override { Registry<Light>::Add(this); }
    void OnDisable() override { Registry<Light>::Remove(this); }
    void OnDestroy() override { Registry<Light>::Remove(this); }
};

} // namespace engine
