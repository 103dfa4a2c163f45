// The passes of one camera: shadow map, sky and the lit pass.
#include "platform/render/detail/GlImpl.h"

namespace engine {

void GlBackend::Impl::EnsureShadowMap(int size) {
    size = std::clamp(size, 256, 4096);
    if (shadowTex && shadowSize == size) return;
    if (!shadowTex) {
        glGenTextures(1, &shadowTex);
        glGenFramebuffers(1, &shadowFbo);
    }
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::Impl::ShadowPass(const RenderQueue& q) {
    EnsureShadowMap(q.shadow.mapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    for (Program* p : {&depthPlain, &depthInstanced}) {
        Use(p);
        glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, q.shadow.viewProjection.m);
    }
    Use(&depthPlain);
    // What the map holds, for ReachesShadowMap; instanced casters are not told apart.
    shadowCastersKnown = software && q.instancedCasters.empty();
    shadowCasterShapes.clear();
    for (const auto& d : q.shadowCasters) {
        MeshEntry* m = UseMesh(d.mesh);
        if (shadowCastersKnown) {
            const LightView light(q.shadow.viewProjection, d.model);
            for (const auto& piece : m->pieces) {
                const LightShape c = light.Of(piece); // off the map's square it casts nothing into it
                if (std::fabs(c.centre[0]) <= 1.f + c.Reach(1, 0) && std::fabs(c.centre[1]) <= 1.f + c.Reach(0, 1)) shadowCasterShapes.push_back(c);
            }
        }
        glBindVertexArray(m->vao);
        glUniformMatrix4fv(depthPlain.Loc("uModel"), 1, GL_FALSE, d.model.m);
        glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }
    for (const auto& d : q.instancedCasters) DrawInstanced(d, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// A software rasteriser starts on the pixels only when the commands are flushed, and the frame's
// swap flushes them all at once while the processor waits. Handing them over in parts lets its
// threads shade the first draws while this thread submits the rest.
void GlBackend::Impl::FeedRasteriser(bool groupEnd) {
    if (!software) return;
    if (!groupEnd && ++drawsSinceFlush < kDrawsPerFlush) return;
    if (drawsSinceFlush == 0) return;
    glFlush();
    drawsSinceFlush = 0;
}

void GlBackend::Impl::Sky(const Camera& camera, const RenderQueue& q) {
    Use(&sky);
    Matrix4x4 inv = camera.viewProjectionMatrix().inverse();
    glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, inv.m);
    Vector3 eye = camera.transform()->position();
    glUniform3f(sky.Loc("uEye"), eye.x, eye.y, eye.z);
    Color z = RenderSettings::skyZenithColor, h = RenderSettings::skyHorizonColor;
    // Below the horizon the sky meets the fog, so distant ground and sky blend.
    Color g = RenderSettings::fog ? RenderSettings::fogColor : RenderSettings::ambientGroundColor;
    glUniform3f(sky.Loc("uZenith"), z.r, z.g, z.b);
    glUniform3f(sky.Loc("uHorizon"), h.r, h.g, h.b);
    glUniform3f(sky.Loc("uGround"), g.r, g.g, g.b);
    glUniform1i(sky.Loc("uHasSun"), q.sun ? 1 : 0);
    if (q.sun) {
        Vector3 d = q.sun->direction();
        Color c = q.sun->color;
        glUniform3f(sky.Loc("uSunDir"), d.x, d.y, d.z);
        glUniform3f(sky.Loc("uSunColor"), c.r * q.sun->intensity, c.g * q.sun->intensity, c.b * q.sun->intensity);
    }
    // Behind everything already drawn, so only open pixels pay for the sky.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glDepthMask(GL_TRUE);
}

void GlBackend::Impl::DrawMesh(const MeshDraw& d) {
    MeshEntry* m = UseMesh(d.mesh);
    if (m->indexCount == 0) return;
    const unsigned key = DrawKey(*d.material, d.receiveShadows);
    if (m->pieces.empty() || !(key & kShadows)) {
        if (!BindLit(key, *d.material, d.model)) return;
        glBindVertexArray(m->vao);
        glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
        return;
    }
    // Pieces outside the shadow map would sample it only to be told "lit": the plain variant there.
    bool inside = false, outside = false;
    scratchReach.resize(m->pieces.size());
    const LightView light(cam.shadowVP, d.model);
    for (size_t i = 0; i < m->pieces.size(); ++i) {
        scratchReach[i] = ReachesShadowMap(light, m->pieces[i]);
        (scratchReach[i] ? inside : outside) = true;
    }
    glBindVertexArray(m->vao);
    for (unsigned k : {key, key & ~kShadows}) {
        if (!((k == key) ? inside : outside)) continue;
        if (!BindLit(k, *d.material, d.model)) return;
        // Neighbouring pieces of the same kind lie together in the index list: one draw a run.
        GLsizei first = 0, count = 0;
        auto flush = [&] {
            if (count == 0) return;
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
            ++drawCalls;
            count = 0;
        };
        for (size_t i = 0; i < m->pieces.size(); ++i) {
            const auto& piece = m->pieces[i];
            if (static_cast<bool>(scratchReach[i]) != (k == key)) {
                flush();
                continue;
            }
            if (count == 0) first = piece.first;
            count += piece.count;
        }
        flush();
    }
}

// The light's view `vp` of one mesh placed by `model` (orthographic: the light's x and y are linear
// in the world, scaled by one over the map's half width).
GlBackend::Impl::LightView::LightView(const Matrix4x4& vp, const Matrix4x4& model) {
    const Matrix4x4 m = vp * model;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = m.at(r, c);
}

GlBackend::Impl::LightShape GlBackend::Impl::LightView::Of(const MeshEntry::Piece& piece) const {
    LightShape s;
    const Vector3& c = piece.centre;
    const float e[3] = {piece.extent.x, piece.extent.y, piece.extent.z};
    for (int r = 0; r < 2; ++r) {
        s.centre[r] = rows[r][0] * c.x + rows[r][1] * c.y + rows[r][2] * c.z + rows[r][3];
        for (int k = 0; k < 3; ++k) s.edge[k][r] = rows[r][k] * e[k];
    }
    return s;
}

float GlBackend::Impl::LightShape::Reach(float nx, float ny) const {
    return std::fabs(nx * edge[0][0] + ny * edge[0][1]) + std::fabs(nx * edge[1][0] + ny * edge[1][1]) +
           std::fabs(nx * edge[2][0] + ny * edge[2][1]);
}

// Whether a shadow in the map can fall on the piece: a shadow lies at the same light x and y as
// its caster, so a piece off the map's square, or whose outline meets no caster's, is lit. The
// outlines are convex, so they meet unless one of their edges' normals (or x, y) separates them.
bool GlBackend::Impl::ReachesShadowMap(const LightView& light, const MeshEntry::Piece& piece) const {
    const LightShape p = light.Of(piece);
    if (std::fabs(p.centre[0]) > 1.f + p.Reach(1, 0) || std::fabs(p.centre[1]) > 1.f + p.Reach(0, 1)) return false;
    if (!shadowCastersKnown) return true;
    auto apart = [&](const LightShape& c, float nx, float ny) {
        const float d = nx * (p.centre[0] - c.centre[0]) + ny * (p.centre[1] - c.centre[1]);
        return std::fabs(d) > p.Reach(nx, ny) + c.Reach(nx, ny) + 1e-6f;
    };
    for (const LightShape& c : shadowCasterShapes) {
        bool separated = apart(c, 1, 0) || apart(c, 0, 1);
        for (const LightShape* s : {&p, &c})
            for (int k = 0; k < 3 && !separated; ++k) separated = apart(c, -s->edge[k][1], s->edge[k][0]);
        if (!separated) return true;
    }
    return false;
}

void GlBackend::Impl::LitPass(const Camera& camera, const RenderQueue& q, bool shadows, bool drawSky) {
    ++cameraEpoch;
    cam.viewProj = camera.viewProjectionMatrix();
    cam.shadowVP = shadows ? shadowDrawnVP : q.shadow.viewProjection; // the view the map holds
    cam.eye = camera.transform()->position();
    cam.shadows = shadows;
    cam.fog = camera.allowFog ? FogKey() : 0u;
    cam.sunDir = q.sun ? q.sun->direction() : Vector3{0, -1, 0};
    float si = q.sun ? q.sun->intensity : 0.f;
    Color sc = q.sun ? q.sun->color : Color::black();
    cam.sunColor = {sc.r * si, sc.g * si, sc.b * si, 1};
    cam.shadowStrength = q.sun ? Mathf::Clamp01(q.sun->shadowStrength) : 0.f;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    for (const auto& d : q.opaque) {
        if (d.material->transparent) continue;
        DrawMesh(d);
        FeedRasteriser(false);
    }
    FeedRasteriser(true);

    for (const auto& d : q.instanced) {
        DrawInstanced(d, d.renderer->material.get());
        FeedRasteriser(false);
    }
    FeedRasteriser(true);
    if (drawSky) Sky(camera, q);

    if (!q.transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const auto& d : q.transparent) DrawMesh(d);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

} // namespace engine
