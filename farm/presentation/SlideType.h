#pragma once
// The side a sliding panel comes in from, and the reference-pixel size of the screen it slides over.
#include "platform/engine/Engine.h"

namespace farm {

enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

// The screen in the units of the panel's anchored position (the root canvas's reference pixels).
engine::Vector2 SlideScreenSize(const engine::Component& panel);

// Smooth-step weight of `smooth` clamped to 0..1: 3s^2 - 2s^3.
float SlideWeight(float smooth);

} // namespace farm
