/*
 * Draws frames with OpenGL: BeginFrame clears the window, RenderCamera draws one camera's shadows,
 * lit objects and effects, and EndFrame closes the counters and resets state for other users of
 * the context. The calls must come in that order. They share one Impl, which holds the GL objects,
 * the frame counter and a single shadow map. If the build in the constructor failed, the drawing
 * calls return early.
 */
#include "platform/render/GlBackend.h"

#include "platform/render/detail/GlImpl.h"

namespace engine {

GlBackend::GlBackend() : impl_(std::make_unique<Impl>()) { impl_->Build(); }
GlBackend::~GlBackend() = default;

bool GlBackend::ok() const { return impl_->ok; }
const std::string& GlBackend::error() const { return impl_->error; }
int GlBackend::drawCallsLastFrame() const { return impl_->drawCallsLast; }

void GlBackend::SetFramebufferSize(int width, int height) {
    impl_->fbWidth = std::max(1, width);
    impl_->fbHeight = std::max(1, height);
}

void GlBackend::BeginFrame(World&) {
    Impl& s = *impl_;
    s.drawCalls = 0;
    if (!s.ok) return;
    s.current = nullptr; // others (the interface) may have changed the program
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, s.fbWidth, s.fbHeight);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

void GlBackend::RenderCamera(World&, const Camera& cam, const RenderQueue& q) {
    Impl& s = *impl_;
    if (!s.ok) return;
    bool shadows = q.shadow.enabled && (!q.shadowCasters.empty() || !q.instancedCasters.empty());
    if (shadows) {
        // The map is reused while the camera, the size and the age still fit. With an interval of
        // 2, a map drawn in frame 10 serves frame 11 (1 < 2) and is redrawn in frame 12. Another
        // camera that casts shadows takes the map over, so cameras taking turns redraw it each
        // time.
        const bool kept = s.shadowCamera == &cam && s.frame - s.shadowFrame < static_cast<std::uint64_t>(std::max(1, shadowInterval)) &&
                          s.shadowSize == std::clamp(q.shadow.mapSize, 256, 4096);
        if (!kept) {
            s.ShadowPass(q);
            s.shadowCamera = &cam;
            s.shadowFrame = s.frame;
            // Kept with the map, because the queue's matrix can move on while the map is being
            // reused.
            s.shadowDrawnVP = q.shadow.viewProjection;
        }
    } else if (s.shadowCamera == &cam) {
        s.shadowCamera = nullptr; // drawn again when shadows come back
    }

    int tw = s.fbWidth, th = s.fbHeight;
    if (cam.targetTexture) {
        Impl::TargetEntry* t = s.UseTarget(*cam.targetTexture);
        if (!t) return;
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        tw = t->width;
        th = t->height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    int x = static_cast<int>(cam.rect.x * static_cast<float>(tw)), y = static_cast<int>(cam.rect.y * static_cast<float>(th));
    // Rounds as Camera::pixelWidth does, so the viewport fits the aspect of the projection. The
    // right half of 1281 pixels starts at 640 and is 641 wide, which ends exactly at the edge.
    int w = std::max(1, static_cast<int>(cam.rect.width * static_cast<float>(tw) + 0.5f));
    int h = std::max(1, static_cast<int>(cam.rect.height * static_cast<float>(th) + 0.5f));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor box; without it a split-screen camera
    // would wipe its neighbours' pictures.
    glEnable(GL_SCISSOR_TEST);
    // Must be on before the clear, since the depth mask also blocks glClear.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(cam.mirrored ? GL_CCW : GL_CW); // a mirrored picture turns the faces' winding round
    glCullFace(GL_BACK);
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::SolidColor: {
        Color c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
    }
    s.LitPass(cam, q, shadows, cam.clearFlags == CameraClearFlags::Skybox);
    s.EffectsPass(cam, q);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, s.fbWidth, s.fbHeight);
}

void GlBackend::EndFrame(World&) {
    Impl& s = *impl_;
    s.drawCallsLast = s.drawCalls;
    if (++s.frame % 300 == 0) s.Purge();
    // Leave the state ImGui and SDL expect.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    s.Use(nullptr);
    glBindVertexArray(0);
}

std::uintptr_t GlBackend::TextureHandle(const TexturePtr& texture) {
    if (!impl_->ok || !texture) return 0;
    return static_cast<std::uintptr_t>(impl_->UseTexture(texture));
}

std::uintptr_t GlBackend::TextureHandle(const Texture2D& texture) {
    if (!impl_->ok) return 0;
    return static_cast<std::uintptr_t>(impl_->UseTexture(texture));
}

// Call it before the buffers are swapped, as the back buffer's content is undefined afterwards.
bool GlBackend::ReadBackBuffer(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    width = impl_->fbWidth;
    height = impl_->fbHeight;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

} // namespace engine
