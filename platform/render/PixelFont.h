#pragma once
// Words painted into a texture in a blocky 5 by 7 letter, for signs and boards in the world (the
// interface's own type is drawn only on screen). Letters A-Z (either case), digits, space and '-';
// anything else leaves a blank.
#include <string>

#include "platform/engine/Texture2D.h"

namespace engine {

struct PixelFont {
    // `text` in `ink` on `paper`, each letter pixel `scale` texels square, with a margin of one letter
    // pixel all round. Texture row 0 is the bottom.
    static TexturePtr Render(const std::string& text, Color ink, Color paper, int scale = 4);
    // Width and height in letter pixels of `text` with its margin.
    static int Columns(const std::string& text);
    static constexpr int kRows = 9;
};

} // namespace engine
