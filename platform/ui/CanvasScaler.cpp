#include "platform/ui/CanvasScaler.h"

#include <cmath>

namespace engine {

float CanvasScaler::ScaleFor(float screenWidth, float screenHeight) const {
    float s = 1.f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        s = scaleFactor;
    } else if (referenceResolution.x > 0.f && referenceResolution.y > 0.f && screenWidth > 0.f && screenHeight > 0.f) {
        // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 for a 0.5 match.
        float logW = std::log2(screenWidth / referenceResolution.x);
        float logH = std::log2(screenHeight / referenceResolution.y);
        s = std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
    }
    return (std::isfinite(s) && s > 1e-4f) ? s : 1.f;
}

} // namespace engine
