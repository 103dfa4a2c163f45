#pragma once
// Where frames go: the OpenGL backend in a window, or nothing at all when headless.
#include <cstdint>

#include "platform/engine/Texture2D.h"
#include "platform/render/RenderQueue.h"

namespace engine {

class Camera;
class World;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    virtual void BeginFrame(World&) {}
    virtual void RenderCamera(World&, const Camera&, const RenderQueue&) {}
    virtual void EndFrame(World&) {}
    // A GPU handle to draw `texture` with (an ImGui texture id); 0 when there is no GPU.
    virtual std::uintptr_t TextureHandle(const TexturePtr&) { return 0; }
    // The same for a texture known only by reference (the interface's pictures).
    virtual std::uintptr_t TextureHandle(const Texture2D&) { return 0; }
};

// Headless: no GPU calls at all.
class NullRenderBackend final : public RenderBackend {
public:
    const char* name() const override { return "null"; }
};

} // namespace engine
