#include "platform/render/RenderTexture.h"

#include <algorithm>

namespace engine {

// Sizes are clamped to what any GL 3.3 driver can allocate.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::clamp(width, 1, 4096)), height_(std::clamp(height, 1, 4096)),
      texture_(std::make_shared<Texture2D>(width_, height_, Color(0, 0, 0, 1))) {
    texture_->name = "RenderTexture";
}

} // namespace engine
