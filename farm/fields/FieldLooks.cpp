/*
 * Computes square ground pictures texel by texel from a base colour and a pattern, and wraps them
 * in repeating materials. MakeGroundMaterial asks Pixel for each texel, and Pixel takes its
 * irregularity from Noise, which depends only on the coordinates and a salt, so no state is kept
 * between calls. Pattern names become enum values through their position in one table.
 */
#include "farm/fields/FieldLooks.h"

#include <array>
#include <cstdint>

namespace farm {

namespace {

// Must keep the order of GroundPattern, because the lookup casts the index found here: "rows" at
// index 2 becomes GroundPattern::rows.
constexpr std::array<std::string_view, 5> kPatterns{"grass", "furrows", "rows", "wetRows", "stubble"};

// A fixed pixel noise, so a field looks the same on every run.
float Noise(int x, int y, std::uint32_t salt) {
    // Unsigned on purpose: these products overflow and must wrap, which signed arithmetic does not
    // guarantee.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + salt;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

engine::Color Shade(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// `n` must be at least 8, since the striped patterns take a remainder by n / 8.
engine::Color Pixel(GroundPattern pattern, engine::Color base, int x, int y, int n) {
    const float speckle = 0.9f + 0.2f * Noise(x, y, 7);
    switch (pattern) {
    case GroundPattern::grass: {
        // Tufts: a few brighter blades on a mottled green.
        const bool blade = Noise(x, y, 11) > 0.92f;
        return Shade(base, blade ? 1.25f : speckle);
    }
    case GroundPattern::furrows: {
        // Ridges and troughs across the field, eight to a picture.
        const float across = static_cast<float>(y % (n / 8)) / static_cast<float>(n / 8);
        const float ridge = across < 0.5f ? 1.15f : 0.75f;
        return Shade(base, ridge * speckle);
    }
    case GroundPattern::rows:
    case GroundPattern::wetRows: {
        // Furrows with a line of seed or seedlings on each ridge.
        const int period = n / 8;
        const int across = y % period;
        // With n = 64 the period is 8, so seeds lie on row 2 of every 8, two texels on and two
        // off.
        const bool seedLine = across == period / 4 && (x % 4) < 2;
        const float ridge = across < period / 2 ? 1.1f : 0.8f;
        engine::Color c = Shade(base, ridge * speckle);
        if (pattern == GroundPattern::wetRows) c = Shade(c, 0.85f + 0.1f * Noise(x / 3, y / 3, 5));
        if (seedLine) c = engine::Color::Lerp(c, {0.45f, 0.7f, 0.25f, 1}, 0.6f);
        return c;
    }
    case GroundPattern::stubble: {
        // Short straw stalks standing in rows on pale earth.
        const bool stalk = (y % (n / 8)) < 2 && Noise(x, y / 2, 3) > 0.55f;
        return Shade(base, stalk ? 1.2f : 0.8f * speckle);
    }
    }
    return base;
}

} // namespace

std::optional<GroundPattern> GroundPatternFromName(std::string_view name) {
    for (size_t i = 0; i < kPatterns.size(); ++i)
        if (kPatterns[i] == name) return static_cast<GroundPattern>(i);
    return std::nullopt;
}

engine::MaterialPtr MakeGroundMaterial(const GroundLook& look, float repeat, int pixels) {
    auto texture = std::make_shared<engine::Texture2D>(pixels, pixels);
    texture->name = look.name;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) texture->SetPixel(x, y, Pixel(look.pattern, look.color, x, y, pixels));
    texture->Apply();
    auto material = engine::MakeMaterial(engine::Color::white(), texture);
    material->name = look.name;
    material->mainTextureScale = {repeat, repeat};
    return material;
}

engine::MaterialPtr MakeCropMaterial(const std::string& name, engine::Color color) {
    auto material = engine::MakeMaterial(color);
    material->name = name;
    return material;
}

} // namespace farm
