#pragma once
// Stand-in for platform/render's materials and mesh renderers (same names and members the fields
// use), so a field's look is data that tests can read headless. FieldPlatform.h picks the real
// header as soon as platform/render is on main; delete this file then.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color = Color::white();
    TexturePtr mainTexture;
    Vector2 mainTextureScale = Vector2::one();

    Material() = default;
    explicit Material(Color c, TexturePtr tex = nullptr) : color(c), mainTexture(std::move(tex)) {}
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(Color c, TexturePtr tex = nullptr) { return std::make_shared<Material>(c, std::move(tex)); }

class MeshRenderer final : public Component {
public:
    MaterialPtr sharedMaterial;
    void SetMaterial(MaterialPtr m) { sharedMaterial = std::move(m); }
};

} // namespace engine
