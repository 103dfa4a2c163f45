/*
 * Holds a picture as rows of four bytes per pixel (red, green, blue, alpha) and converts to and
 * from float colours. SetPixel changes bytes without touching the version, so a series of writes
 * needs one Apply at the end; Fill does that itself.
 */
#include "platform/engine/Texture2D.h"

#include <algorithm>

namespace engine {
namespace {
// Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
} // namespace

Texture2D::Texture2D(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      rgba_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    Fill(fill);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Clamp in floats first: converting NaN or a huge value to int is undefined.
    auto pixel = [](float t, int n) {
        if (!(t > 0.f)) return 0;
        if (t >= 1.f) return n - 1;
        // The product can round up to n when t is just under 1, hence the min. With n = 4, t = 0.5
        // picks pixel 2.
        return std::min(n - 1, static_cast<int>(t * static_cast<float>(n)));
    };
    return GetPixel(pixel(u, width_), pixel(v, height_));
}

void Texture2D::Fill(Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
    Apply();
}

} // namespace engine
