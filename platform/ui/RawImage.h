#pragma once
// A texture shown as it is (the map's render texture); null draws a plain colour block.
#include "platform/engine/Texture2D.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class RawImage final : public Graphic {
public:
    TexturePtr texture;
    // The part of the texture shown, in texture coordinates (v = 0 is the bottom row).
    Rect uvRect{0, 0, 1, 1};
};

} // namespace engine
