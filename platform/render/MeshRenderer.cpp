/*
 * Hands out a renderer's own material and finds the mesh component beside it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace engine {

Material* MeshRenderer::material() {
    if (!ownsMaterial_) {
        // With no shared material set, this starts from a default one instead.
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return sharedMaterial.get();
}

MeshFilter* MeshRenderer::filter() const { return GetComponent<MeshFilter>(); }

} // namespace engine
