/*
 * Paints round farmer portraits pixel by pixel, without picture files. FarmerAvatars makes one
 * sprite per shirt colour through Face, which lays shapes from back to front: a shape function
 * gives a signed distance, Cover turns it into coverage and Over blends the colour in.
 */
#include "scenes/MenuAvatars.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace farm {

using engine::Color;

namespace {

// Face's coordinates are written for this size, so changing it alone moves the frame instead of
// scaling the drawing.
constexpr int kSize = 128;

// Coverage of a shape from its signed distance (negative inside), a pixel of soft edge.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.f, 1.f); }

// Exact for a circle, approximate for an ellipse, where the smaller radius scales the result.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}

float Box(float x, float y, float x0, float y0, float x1, float y1) {
    return std::max({x0 - x, x - x1, y0 - y, y - y1});
}

// Alpha keeps the larger value, so painting a soft edge never thins the frame.
Color Over(Color below, Color above, float cover) {
    const float a = above.a * cover;
    return {below.r + (above.r - below.r) * a, below.g + (above.g - below.g) * a, below.b + (above.b - below.b) * a,
            std::max(below.a, a)};
}

Color Hex(unsigned rgb) { return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, 1}; }

engine::TexturePtr Face(Color shirt, Color skin) {
    auto tex = std::make_shared<engine::Texture2D>(kSize, kSize, Color(0, 0, 0, 0));
    const Color sky = Hex(0xDCEBF5), straw = Hex(0xE8C66A), band = Hex(0x9C6B2E), ink = Hex(0x3A2A1A);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f; // y up
            const float disc = Ellipse(x, y, 64, 64, 62, 62);
            Color c = Over(Color(0, 0, 0, 0), sky, Cover(disc));
            // Everything else stays inside the round frame.
            auto paint = [&](Color colour, float distance) { c = Over(c, colour, Cover(std::max(distance, disc))); };
            paint(shirt, Ellipse(x, y, 64, 6, 52, 38));
            paint(skin, Ellipse(x, y, 64, 58, 25, 27));
            paint(ink, Ellipse(x, y, 55, 60, 3.2f, 3.6f));
            paint(ink, Ellipse(x, y, 73, 60, 3.2f, 3.6f));
            // The absolute value turns the ellipse into an outline 3.2 pixels thick. From y 52 up,
            // the distance 10 gives no coverage, leaving the lower arc.
            const float smile = std::fabs(Ellipse(x, y, 64, 56, 11, 10)) - 1.6f;
            paint(ink, y < 52 ? smile : 10.f);
            paint(straw, Ellipse(x, y, 64, 80, 42, 8));
            paint(straw, Box(x, y, 45, 80, 83, 104));
            paint(band, Box(x, y, 45, 82, 83, 88));
            tex->SetPixel(px, py, c);
        }
    tex->Apply();
    return tex;
}

} // namespace

std::vector<engine::SpritePtr> FarmerAvatars(const std::vector<Color>& shirts) {
    // Skins repeat after six: the seventh avatar takes the first tone.
    static const unsigned kSkins[] = {0xF2C79A, 0xC68642, 0x8D5524, 0xE0AC69, 0xF1C27D, 0xFFDBAC};
    std::vector<engine::SpritePtr> out;
    for (size_t i = 0; i < shirts.size(); ++i) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = "Avatar" + std::to_string(i + 1);
        sprite->texture = Face(shirts[i], Hex(kSkins[i % std::size(kSkins)]));
        sprite->texture->name = sprite->name;
        out.push_back(sprite);
    }
    return out;
}

} // namespace farm
