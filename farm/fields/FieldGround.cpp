#include "farm/fields/FieldGround.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshFilter.h"

namespace farm {

using engine::Vector3;

namespace {

constexpr int kMaxSide = 2048; // an own picture never grows past this many texels a side
// The outer share of a mark's radius where it thins out texel by texel, so its edge reads soft from
// the driving camera; a texel's own noise decides, so painting over it again keeps the same edge.
constexpr float kSoftRim = 0.4f;

// Hashed noise for the ragged rim of a mark.
float Noise(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

int Repeat(float scale, int side) {
    const float r = std::round(std::fabs(scale));
    if (!(r >= 1.f)) return 1;
    return std::max(1, std::min(static_cast<int>(r), kMaxSide / std::max(1, side)));
}

// The tile's size on the ground (its mesh across x and z, times its scale).
engine::Vector2 TileSize(const engine::MeshRenderer& tile) {
    const auto* filter = tile.GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh()) return {0, 0};
    const Vector3 size = filter->mesh()->boundsMax() - filter->mesh()->boundsMin();
    const Vector3 scale = tile.transform()->localScale;
    return {std::fabs(size.x * scale.x), std::fabs(size.z * scale.z)};
}

// Wraps a texture coordinate into [0, 1); false for one that is not a number.
bool Wrap(float& t) {
    if (!std::isfinite(t)) return false;
    t -= std::floor(t);
    if (t >= 1.f) t = 0.f;
    return true;
}

} // namespace

engine::Texture2D* FieldGround::OwnTexture(engine::MeshRenderer& tile) {
    for (Own& o : own_)
        if (o.tile.get() == &tile) {
            auto mine = o.material.lock();
            if (mine && tile.sharedMaterial == mine) return mine->mainTexture.get();
            o.tile = nullptr; // laid out again since: a new picture below
        }
    own_.erase(std::remove_if(own_.begin(), own_.end(), [](const Own& o) { return !o.tile; }), own_.end());

    const engine::MaterialPtr shared = tile.sharedMaterial;
    if (!shared || !shared->mainTexture) return nullptr;
    const engine::Texture2D& look = *shared->mainTexture;
    const int rx = Repeat(shared->mainTextureScale.x, look.width());
    const int ry = Repeat(shared->mainTextureScale.y, look.height());
    auto picture = std::make_shared<engine::Texture2D>(look.width() * rx, look.height() * ry);
    const engine::Transform* field = transform()->parent();
    picture->name = look.name + " (" + (field ? field->gameObject()->name : gameObject()->name) + ")";
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            picture->SetPixel(x, y, look.GetPixel(x % look.width(), y % look.height()));
    picture->Apply();
    auto material = std::make_shared<engine::Material>(*shared);
    material->mainTexture = picture;
    material->mainTextureScale = engine::Vector2::one();
    material->mainTextureOffset = engine::Vector2::zero();
    tile.SetMaterial(material);
    own_.push_back({&tile, material});
    return picture.get();
}

int FieldGround::OwnTiles() const {
    int n = 0;
    for (const Own& o : own_) {
        auto mine = o.material.lock();
        n += o.tile && mine && o.tile->sharedMaterial == mine;
    }
    return n;
}

int FieldGround::Stamp(engine::MeshRenderer& tile, float u, float v, float widthMetres, int pixels,
                       const engine::Texture2D& brush) {
    if (!Wrap(u) || !Wrap(v)) return 0;
    engine::Texture2D* hit = OwnTexture(tile);
    if (!hit) return 0;
    const int w = hit->width(), h = hit->height();
    const engine::Vector2 size = TileSize(tile);
    // The mark's radii in texels: round on the ground whatever the tile's proportions.
    float ru = static_cast<float>(pixels) / 2.f, rv = ru;
    if (widthMetres > 0 && size.x > 0 && size.y > 0) {
        // The width is painted in full; the ragged rim lies outside it.
        const float rim = 1.f / std::sqrt(1.f - kSoftRim);
        ru = widthMetres / 2.f / size.x * static_cast<float>(w) * rim;
        rv = widthMetres / 2.f / size.y * static_cast<float>(h) * rim;
    }
    if (!(ru >= 0.5f) || !(rv >= 0.5f)) return 0;
    ru = std::min(ru, static_cast<float>(w));
    rv = std::min(rv, static_cast<float>(h));
    // Texel x = u × width, cut towards zero.
    const int cx = std::min(w - 1, static_cast<int>(u * static_cast<float>(w)));
    const int cy = std::min(h - 1, static_cast<int>(v * static_cast<float>(h)));

    int written = 0;
    const Vector3 here = tile.transform()->localPosition;
    for (engine::Transform* t : transform()->children()) {
        auto* other = t->gameObject()->GetComponent<engine::MeshRenderer>();
        if (!other) continue;
        // Where the other tile lies, in whole tiles from this one (tiles side by side, unrotated).
        int du = 0, dv = 0;
        if (other != &tile) {
            if (size.x <= 0 || size.y <= 0) continue;
            du = static_cast<int>(std::lround((t->localPosition.value().x - here.x) / size.x));
            dv = static_cast<int>(std::lround((t->localPosition.value().z - here.z) / size.y));
            if (std::abs(du) > 1 || std::abs(dv) > 1) continue;
        }
        // The mark's box in the other tile's texels.
        const int x0 = static_cast<int>(std::floor(static_cast<float>(cx) - ru)) - du * w;
        const int x1 = static_cast<int>(std::ceil(static_cast<float>(cx) + ru)) - du * w;
        const int y0 = static_cast<int>(std::floor(static_cast<float>(cy) - rv)) - dv * h;
        const int y1 = static_cast<int>(std::ceil(static_cast<float>(cy) + rv)) - dv * h;
        if (x1 < 0 || y1 < 0 || x0 >= w || y0 >= h) continue;
        engine::Texture2D* picture = other == &tile ? hit : OwnTexture(*other);
        if (!picture || picture->width() != w || picture->height() != h) continue;
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
                const float dx = (static_cast<float>(x + du * w - cx) + 0.5f) / ru;
                const float dy = (static_cast<float>(y + dv * h - cy) + 0.5f) / rv;
                const float d = dx * dx + dy * dy;
                if (d > 1.f - kSoftRim * Noise(x + du * w, y + dv * h)) continue; // a soft, ragged rim
                picture->SetPixel(x, y, brush.GetPixel(x % brush.width(), y % brush.height()));
                ++written;
            }
        picture->Apply();
    }
    return written;
}

} // namespace farm
