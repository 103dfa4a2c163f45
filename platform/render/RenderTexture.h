#pragma once
// An off-screen picture a camera renders into (the farm map's second camera). `texture` stands for
// its colour on the GPU: hand it to a material or an interface image like any other texture; the
// renderer draws the camera's output there instead of uploading the texture's own pixels.
#include <memory>

#include "platform/engine/Texture2D.h"

namespace engine {

class RenderTexture {
public:
    RenderTexture(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    const TexturePtr& texture() const { return texture_; }

private:
    int width_, height_;
    TexturePtr texture_;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

} // namespace engine
