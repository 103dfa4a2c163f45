#pragma once
// How a surface looks: colour (times vertex colour), an optional writable texture, transparency,
// lighting and emission. Shared between renderers; MeshRenderer::material() makes a private copy.
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Texture2D.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color = Color::white();
    TexturePtr mainTexture;
    Vector2 mainTextureScale = Vector2::one();
    Vector2 mainTextureOffset = Vector2::zero();
    // Blended by alpha and drawn after opaque surfaces, farthest first.
    bool transparent = false;
    // Ignores the sun and ambient light (signs, lamps, interface-like props).
    bool unlit = false;
    Color emission = Color::black();
    // Drawn from both sides (leaves, thin panels).
    bool doubleSided = false;
    // Lights both sides of a face alike, by its normals as given (plants, whose normals point up).
    bool foliage = false;
    // Above 0, pixels whose alpha is below it are cut out (leaf and crop silhouettes).
    float alphaCutoff = 0.f;

    Material() = default;
    explicit Material(Color c, TexturePtr tex = nullptr) : color(c), mainTexture(std::move(tex)) {}
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(Color c, TexturePtr tex = nullptr) { return std::make_shared<Material>(c, std::move(tex)); }

} // namespace engine
