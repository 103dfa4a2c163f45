#pragma once
// Scene-wide look: fog, ambient light and sky colours. Process-wide like the rest of the game's
// statics; scene builders set them, tests reset them.
#include "platform/engine/Math.h"
#include "platform/engine/ProcessState.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor = {0.72f, 0.80f, 0.88f, 1};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.f;
    static inline float fogEndDistance = 300.f;

    // Hemisphere ambient: surfaces facing up get the sky colour, facing down the ground colour.
    static inline Color ambientSkyColor = {0.42f, 0.47f, 0.56f, 1};
    static inline Color ambientGroundColor = {0.26f, 0.24f, 0.20f, 1};
    static inline float ambientIntensity = 1.f;

    // The sky drawn behind everything by cameras that clear to the sky.
    static inline Color skyZenithColor = {0.30f, 0.52f, 0.85f, 1};
    static inline Color skyHorizonColor = {0.75f, 0.84f, 0.93f, 1};

    static void ResetStatics();
    static inline const bool registered_ = ProcessState::Register("RenderSettings", &RenderSettings::ResetStatics);
    // Fog amount (0 = none, 1 = only fog) at `distance` from the eye, as the shaders compute it.
    static float FogFactor(float distance);
};

} // namespace engine
