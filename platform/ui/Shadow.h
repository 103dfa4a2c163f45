#pragma once
// Draws a copy of the graphic on the same object behind it, offset and in another colour, so light
// text stays readable over busy backgrounds. Outline draws four copies around it.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Shadow : public Component {
public:
    Color effectColor{0.f, 0.f, 0.f, 0.5f};
    // Reference pixels; y up.
    Vector2 effectDistance{1.f, -1.f};
    // Whether the copy's alpha is multiplied by the graphic's own.
    bool useGraphicAlpha = true;
};

class Outline final : public Shadow {};

} // namespace engine
