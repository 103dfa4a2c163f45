#pragma once
// A picture (or a plain colour block), whole or partly filled.
#include "platform/engine/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    // Sliced keeps the sprite's border (SpriteLibrary's, or sliceBorder) unstretched at each edge.
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    // Null draws a plain colour block.
    SpritePtr sprite;
    Type type = Type::Simple;
    float fillAmount = 1.f;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Keeps the sprite's width to height, centred in the rectangle.
    bool preserveAspect = false;
    // Rounded corners in reference pixels (0: square).
    float cornerRadius = 0.f;
    // Texture pixels kept at each edge for Sliced; 0 uses the sprite library's border.
    float sliceBorder = 0.f;
};

} // namespace engine
