#pragma once
// Draws the MeshFilter's mesh on the same object with a material. Disabling the component (or the
// object) hides it.
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/engine/Registry.h"

namespace engine {

class MeshFilter;

class MeshRenderer final : public Component, public Registered<MeshRenderer> {
public:
    MaterialPtr sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;

    // This renderer's own material: copied from the shared one on first use so changes stay local.
    Material* material();
    void SetMaterial(MaterialPtr m) {
        sharedMaterial = std::move(m);
        ownsMaterial_ = false;
    }
    MeshFilter* filter() const;

    void OnEnable() override { Registry<MeshRenderer>::Add(this); }
    void OnDisable() override { Registry<MeshRenderer>::Remove(this); }
    void OnDestroy() override { Registry<MeshRenderer>::Remove(this); }

private:
    bool ownsMaterial_ = false;
};

} // namespace engine
