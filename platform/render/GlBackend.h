#pragma once
// OpenGL 3.3 core renderer. Needs a current context with GLEW initialised (Window does both).
// Meshes upload when Mesh::version changes, textures when Texture2D::version changes, instance
// lists when the renderer's version changes.
#include <memory>
#include <string>

#include "platform/render/RenderBackend.h"

namespace engine {

class GlBackend final : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // False when a shader failed to build; `error()` says which and why.
    bool ok() const;
    const std::string& error() const;

    const char* name() const override { return "opengl"; }
    void BeginFrame(World& world) override;
    void RenderCamera(World& world, const Camera& camera, const RenderQueue& queue) override;
    void EndFrame(World& world) override;
    std::uintptr_t TextureHandle(const TexturePtr& texture) override;
    std::uintptr_t TextureHandle(const Texture2D& texture) override;

    // Size of the default framebuffer in pixels (the window sets it each frame).
    void SetFramebufferSize(int width, int height);

    // Reads the default framebuffer's back buffer as RGBA rows, bottom row first.
    bool ReadBackBuffer(int& width, int& height, std::vector<std::uint8_t>& rgba);

    int drawCallsLastFrame() const;

    // Frames a camera keeps its shadow map before drawing it again (1: every frame). A software
    // rasteriser draws it every other frame: the shadows of moving things trail by one frame.
    int shadowInterval = 1;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
