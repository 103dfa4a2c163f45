/*
 * Resets the scene's look to its defaults and computes fog cover at a distance from the same
 * shared statics.
 */
#include "platform/render/RenderSettings.h"

#include <cmath>

namespace engine {

void RenderSettings::ResetStatics() {
    // These values must match the header's initialisers, or a reset differs from a fresh start.
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.72f, 0.80f, 0.88f, 1};
    fogDensity = 0.01f;
    fogStartDistance = 0.f;
    fogEndDistance = 300.f;
    ambientSkyColor = {0.42f, 0.47f, 0.56f, 1};
    ambientGroundColor = {0.26f, 0.24f, 0.20f, 1};
    ambientIntensity = 1.f;
    skyZenithColor = {0.30f, 0.52f, 0.85f, 1};
    skyHorizonColor = {0.75f, 0.84f, 0.93f, 1};
}

float RenderSettings::FogFactor(float distance) {
    if (!fog) return 0.f;
    float d = std::max(0.f, distance);
    switch (fogMode) {
    case FogMode::Linear: {
        float span = fogEndDistance - fogStartDistance;
        // An empty range would divide by zero, so it becomes a step at the end distance.
        if (span <= 0.f) return d >= fogEndDistance ? 1.f : 0.f;
        return Mathf::Clamp01((d - fogStartDistance) / span);
    }
    case FogMode::Exponential: return 1.f - std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared: {
        // Density 0.01 at distance 100 gives k = 1 and a fog amount of about 0.63.
        float k = fogDensity * d;
        return 1.f - std::exp(-k * k);
    }
    }
    return 0.f;
}

} // namespace engine
