/*
 * Draws the interface's stock pictures in code, each on first request, and keeps them for reuse.
 * Get looks in the cache, then in the recipe table, whose entry makes a shader that Paint runs
 * once per pixel. The shapes are signed distances that Coverage turns into soft-edged alpha, in
 * white or grey so that a tint can colour them. The recipes last as long as the program, while
 * ResetStatics empties the cache.
 */
#include "platform/ui/SpriteLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "platform/engine/Debug.h"

namespace engine {
namespace {

// Recipes with literal coordinates, such as the check and the arrow, are laid out for 64 pixels; a
// new size would move the centre and the edges but not those points.
constexpr int kSize = 64;

struct P {
    float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
float Len(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Signed distances in texture pixels (negative inside).
float RoundedBox(P p, P c, P half, float r) {
    // The absolute values fold the box into one quarter, and q is measured from the centre of the
    // corner's arc. With c = 32, half = 31 and r = 14, the point (63, 32) gives q = (14, -17),
    // then 14 + 0 - 14 = 0, right on the edge.
    P q{std::fabs(p.x - c.x) - (half.x - r), std::fabs(p.y - c.y) - (half.y - r)};
    float outside = Len({std::max(q.x, 0.f), std::max(q.y, 0.f)});
    return outside + std::min(std::max(q.x, q.y), 0.f) - r;
}
float Circle(P p, P c, float r) { return Len(p - c) - r; }
float Segment(P p, P a, P b, float halfWidth) {
    P pa = p - a, ba = b - a;
    // Clamping h to the ends gives the line round caps. The two ends must differ, or this divides
    // zero by zero.
    float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.f, 1.f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
}
float Polygon(P p, const std::vector<P>& v) {
    float d = 1e9f;
    bool inside = false;
    // j trails i and starts at the last point, which closes the outline. An empty list skips the
    // loop and counts as far outside.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, Segment(p, v[j], v[i], 0.f));
        // Each edge crossed by a ray going right from p flips inside. The first test also keeps
        // the divisor from being zero, since the two heights must differ.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}
// The edge fades over one pixel: a distance of -0.5 is solid, 0 is half covered and 0.5 is empty.
float Coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

using Shader = std::function<Color(P)>;

TexturePtr Paint(const std::string& name, const Shader& shade) {
    auto tex = std::make_shared<Texture2D>(kSize, kSize, Color::clear());
    tex->name = name;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) tex->SetPixel(x, y, shade({x + 0.5f, y + 0.5f}));
    tex->Apply();
    return tex;
}

// A white shape of a signed distance, lightly shaded from top to bottom.
Shader Shape(std::function<float(P)> sdf, float bottomShade = 1.f) {
    return [sdf = std::move(sdf), bottomShade](P p) {
        float a = Coverage(sdf(p));
        float v = Mathf::Lerp(bottomShade, 1.f, p.y / kSize);
        return Color(v, v, v, a);
    };
}

struct Entry {
    // Run only when the picture is first wanted, so building the table paints nothing.
    std::function<Shader()> make;
    // In texture pixels, as reported by SliceBorder; recipes that give none keep zero.
    float border = 0.f;
};

const std::map<std::string, Entry>& Recipes() {
    static const std::map<std::string, Entry> recipes = [] {
        const P c{kSize * 0.5f, kSize * 0.5f};
        // The one pixel margin leaves room for the soft edge: the outermost pixel centre, at 63.5,
        // is 0.5 outside and so fully clear.
        const P half{kSize * 0.5f - 1.f, kSize * 0.5f - 1.f};
        std::map<std::string, Entry> r;
        // The lambdas copy c and half because they run long after this initializer has returned.
        r["panel"] = {[=] {
                          return Shader([=](P p) {
                              // The margin of 1 and the radius of 14 fit within the border of 18,
                              // so slicing at the border leaves the curved corners whole.
                              float d = RoundedBox(p, c, half, 14.f);
                              float v = Mathf::Lerp(0.88f, 1.f, p.y / kSize);
                              // A darker rim reads as an edge on any tint.
                              if (d > -3.f) v *= 0.72f;
                              return Color(v, v, v, Coverage(d));
                          });
                      },
                      18.f};
        r["button"] = {[=] {
                           return Shader([=](P p) {
                               float d = RoundedBox(p, c, half, 18.f);
                               float v = Mathf::Lerp(0.72f, 1.f, p.y / kSize);
                               // The gloss stays at least 4 pixels in from the edge, clear of the
                               // rim darkened below.
                               if (p.y > kSize * 0.55f && d < -4.f) v = std::min(1.f, v + 0.08f); // top gloss
                               if (d > -3.f) v *= 0.7f;
                               return Color(v, v, v, Coverage(d));
                           });
                       },
                       22.f};
        r["shadow"] = {[=] {
                           return Shader([=](P p) {
                               float d = RoundedBox(p, c, {half.x - 8.f, half.y - 8.f}, 10.f);
                               // Fades over 16 pixels across the box's edge: 1 at 8 inside, 0.5 on
                               // the edge, 0 at 8 outside. Squared and scaled, that is an alpha of
                               // 0.6, 0.15 and 0. Shrinking the box by 8 makes room for the outer
                               // half.
                               float a = std::clamp(1.f - (d + 8.f) / 16.f, 0.f, 1.f);
                               return Color(0, 0, 0, a * a * 0.6f);
                           });
                       },
                       24.f};
        r["circle"] = {[=] { return Shape([=](P p) { return Circle(p, c, half.x); }); }};
        // The absolute value turns the disc's edge into a band, 4 pixels to each side of radius
        // 27, so from 23 to 31.
        r["ring"] = {[=] { return Shape([=](P p) { return std::fabs(Circle(p, c, half.x - 4.f)) - 4.f; }); }};
        r["gradient"] = {[] { return Shader([](P p) { float v = Mathf::Lerp(0.55f, 1.f, p.y / kSize); return Color(v, v, v, 1); }); }};
        r["fade"] = {[] { return Shader([](P p) { return Color(1, 1, 1, p.y / kSize); }); }};
        r["star"] = {[=] {
            std::vector<P> pts;
            for (int i = 0; i < 10; ++i) {
                // Starts at the top and turns 36 degrees a point, alternating between radius 31
                // and about 14 for five tips.
                float a = Mathf::PI * 0.5f + static_cast<float>(i) * Mathf::PI / 5.f;
                float rad = (i % 2 == 0) ? half.x : half.x * 0.45f;
                pts.push_back({c.x + rad * std::cos(a), c.y + rad * std::sin(a)});
            }
            return Shape([pts](P p) { return Polygon(p, pts); }, 0.85f);
        }};
        r["check"] = {[] {
            return Shape([](P p) {
                // The smaller of two distances joins the shapes. Both strokes share the point (26,
                // 16), where their round caps make a smooth elbow.
                return std::min(Segment(p, {10, 34}, {26, 16}, 6.f), Segment(p, {26, 16}, {54, 50}, 6.f));
            });
        }};
        r["cross"] = {[] {
            return Shape([](P p) {
                return std::min(Segment(p, {14, 14}, {50, 50}, 6.f), Segment(p, {14, 50}, {50, 14}, 6.f));
            });
        }};
        r["arrow"] = {[] { return Shape([](P p) { return Polygon(p, {{32, 58}, {6, 26}, {22, 26}, {22, 6}, {42, 6}, {42, 26}, {58, 26}}); }); }};
        // Taking 1 off the distance grows the triangle by a pixel and rounds its corners.
        r["play"] = {[] { return Shape([](P p) { return Polygon(p, {{14, 6}, {58, 32}, {14, 58}}) - 1.f; }); }};
        r["pause"] = {[] {
            return Shape([=](P p) {
                return std::min(RoundedBox(p, {20, 32}, {8, 24}, 3.f), RoundedBox(p, {44, 32}, {8, 24}, 3.f));
            });
        }};
        r["plus"] = {[] {
            return Shape([](P p) { return std::min(Segment(p, {32, 10}, {32, 54}, 6.f), Segment(p, {10, 32}, {54, 32}, 6.f)); });
        }};
        r["minus"] = {[] { return Shape([](P p) { return Segment(p, {10, 32}, {54, 32}, 6.f); }); }};
        r["coin"] = {[=] {
            return Shader([=](P p) {
                float d = Circle(p, c, half.x);
                float v = Mathf::Lerp(0.8f, 1.f, p.y / kSize);
                // Darkens a ring 4 pixels wide around radius 22.
                if (std::fabs(Circle(p, c, half.x - 9.f)) < 2.f) v *= 0.75f; // the raised rim
                return Color(v, v, v, Coverage(d));
            });
        }};
        // A banknote: a rounded sheet with a darker border and a round mark in the middle.
        r["note"] = {[=] {
            return Shader([=](P p) {
                // Reducing only the half height, to about 19, makes a sheet roughly 62 by 38
                // pixels with clear space above and below.
                float d = RoundedBox(p, c, {half.x, half.y * 0.62f}, 5.f);
                float v = Mathf::Lerp(0.82f, 1.f, p.y / kSize);
                if (d > -5.f) v *= 0.72f;
                if (std::fabs(Circle(p, c, 10.f)) < 2.5f) v *= 0.7f;
                return Color(v, v, v, Coverage(d));
            });
        }};
        return r;
    }();
    return recipes;
}

std::map<std::string, SpritePtr>& Cache() {
    static std::map<std::string, SpritePtr> cache;
    return cache;
}

} // namespace

SpritePtr SpriteLibrary::Get(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto recipe = Recipes().find(name);
    if (recipe == Recipes().end()) {
        // A failed lookup is not cached, so each further request for the name warns again.
        Debug::LogWarning("No sprite named '" + Debug::Echo(name) + "'; drawing a plain colour block");
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->texture = Paint(name, recipe->second.make());
    // Callers asking for the same name share this one sprite, so a change made to it shows for all
    // of them.
    cache[name] = sprite;
    return sprite;
}

bool SpriteLibrary::Has(const std::string& name) { return Recipes().count(name) > 0; }

std::vector<std::string> SpriteLibrary::Names() {
    std::vector<std::string> out;
    // Names come out in alphabetical order, as the map keeps them sorted.
    for (auto& [name, entry] : Recipes()) out.push_back(name);
    return out;
}

float SpriteLibrary::SliceBorder(const Sprite& sprite) {
    auto it = Recipes().find(sprite.name);
    if (it == Recipes().end() || !sprite.texture) return 0.f;
    // A matching name is not enough, as another sprite may carry it with a different texture. A
    // sprite kept from before ResetStatics also gets zero, even once its name has been painted
    // again.
    auto cached = Cache().find(sprite.name);
    // Only the library's own picture has the border it was drawn with.
    return (cached != Cache().end() && cached->second->texture == sprite.texture) ? it->second.border : 0.f;
}

size_t SpriteLibrary::CachedCount() { return Cache().size(); }

// The next Get for a name paints a new texture; the recipes stay.
void SpriteLibrary::ResetStatics() { Cache().clear(); }

} // namespace engine
