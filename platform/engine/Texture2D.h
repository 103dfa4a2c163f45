#pragma once
// A writable picture kept in memory; the renderer uploads it when its version changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Texture2D {
public:
    Texture2D(int width, int height, Color fill = Color::white());
    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }

    // Out-of-range coordinates are clamped (reads) or ignored (writes).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // u, v in 0..1, nearest pixel.
    Color GetPixelBilinear(float u, float v) const;
    void Fill(Color c);
    // Marks the pixels changed so a GPU copy is refreshed.
    void Apply() { ++version; }

    const std::vector<std::uint8_t>& rgba() const { return rgba_; } // row 0 is the bottom row
    std::vector<std::uint8_t>& rgba() { return rgba_; }
    std::uint64_t version = 1;

private:
    int width_, height_;
    std::vector<std::uint8_t> rgba_;
};

using TexturePtr = std::shared_ptr<Texture2D>;

// A picture for the interface: a texture (or none: a plain colour block) and a name.
struct Sprite {
    std::string name;
    TexturePtr texture;
    Color tint = Color::white();
};
using SpritePtr = std::shared_ptr<Sprite>;

} // namespace engine
