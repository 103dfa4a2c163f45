#pragma once
// Scales a canvas so a layout made for the reference resolution fits any screen.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920.f, 1080.f};
    // 0 follows the width, 1 the height, between blends the two (in log space).
    float matchWidthOrHeight = 0.f;
    // Used with ConstantPixelSize.
    float scaleFactor = 1.f;

    // Screen pixels per reference pixel for a screen of this size; never zero.
    float ScaleFor(float screenWidth, float screenHeight) const;
};

} // namespace engine
