#pragma once
// Clips the drawing and hit-testing of everything below to this object's rectangle (scroll views).
#include "platform/engine/Component.h"

namespace engine {

class RectMask2D final : public Component {};

} // namespace engine
