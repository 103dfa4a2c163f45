// Particles, trails and lines: camera-facing quads and ribbons drawn after the lit pass.
#include "platform/render/detail/GlImpl.h"

namespace engine {

// Uploads and draws what has been gathered in fxVerts and fxIdx, then empties both for the next
// batch. EffectsPass must have the effects program in use and blending on.
void GlBackend::Impl::FxDraw(GLuint texture, Color tint, bool soft, bool additive) {
    if (fxIdx.empty()) return;
    glBindVertexArray(fxVao);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo);
    size_t vb = fxVerts.size() * sizeof(FxVertex), ib = fxIdx.size() * sizeof(std::uint32_t);
    if (vb > fxVboSize) {
        // Grows to at least double, so slowly rising counts do not reallocate each time: a 100 KB
        // buffer asked for 120 KB becomes 200 KB.
        fxVboSize = std::max(vb, fxVboSize * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxVboSize), nullptr, GL_STREAM_DRAW);
    }
    if (ib > fxEboSize) {
        fxEboSize = std::max(ib, fxEboSize * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxEboSize), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), fxVerts.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), fxIdx.data());
    glUniform1i(fx.Loc("uSoft"), soft ? 1 : 0);
    glUniform4f(fx.Loc("uColor"), tint.r, tint.g, tint.b, tint.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Additive light sums up regardless of order. Normal blending treats alpha separately so that
    // coverage builds up in a target: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where the colour
    // factors would leave it at 0.5.
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(fxIdx.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    fxVerts.clear();
    fxIdx.clear();
}

// Needs a uv and a colour for every vertex, as they are read by the same index. The ribbon's own
// indices start at 0 and are shifted past what is already gathered.
void GlBackend::Impl::AppendRibbon(const Mesh& m) {
    auto base = static_cast<std::uint32_t>(fxVerts.size());
    for (size_t i = 0; i < m.vertices.size(); ++i)
        fxVerts.push_back({{m.vertices[i].x, m.vertices[i].y, m.vertices[i].z}, {m.uv[i].x, m.uv[i].y}, PackColor(m.colors[i])});
    for (auto t : m.triangles) fxIdx.push_back(base + t);
}

void GlBackend::Impl::EffectsPass(const Camera& camera, const RenderQueue& q) {
    if (q.trails.empty() && q.lines.empty() && q.particles.empty()) return;
    Use(&fx);
    glUniformMatrix4fv(fx.Loc("uViewProj"), 1, GL_FALSE, camera.viewProjectionMatrix().m);
    Vector3 eye = camera.transform()->position();
    glUniform3f(fx.Loc("uEye"), eye.x, eye.y, eye.z);
    int fogMode = 0;
    switch (camera.allowFog ? FogKey() : 0u) {
    case kFogLinear: fogMode = 1; break;
    case kFogExp: fogMode = 2; break;
    case kFogExp2: fogMode = 3; break;
    default: break;
    }
    glUniform1i(fx.Loc("uFogMode"), fogMode);
    glUniform3f(fx.Loc("uFogParams"), RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fogDensity);
    Color f = RenderSettings::fogColor;
    glUniform3f(fx.Loc("uFogColor"), f.r, f.g, f.b);
    glEnable(GL_BLEND);
    // Depth is still tested, so solid objects hide effects, but not written; otherwise a near
    // transparent quad would cut out those drawn behind it later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Ribbons sit on surfaces (tracks on the ground): pull them towards the eye a little.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values bring the ribbon nearer in depth only, so it wins against the ground it lies
    // on without moving on screen.
    glPolygonOffset(-1.f, -2.f);
    for (const TrailRenderer* t : q.trails) {
        // `ribbon` is a shared scratch mesh, so it must be appended before the next trail rebuilds
        // it. Each trail is drawn by itself because texture and tint come from its material.
        BuildRibbon(t->RibbonPoints(), eye, t->alignment, t->smoothing, ribbon);
        AppendRibbon(ribbon);
        const Material* m = t->material.get();
        FxDraw(m ? UseTexture(m->mainTexture) : whiteTex, m ? m->color : Color::white(), false, false);
    }
    for (const LineRenderer* l : q.lines) {
        BuildRibbon(l->RibbonPoints(), eye, l->alignment, 0, ribbon);
        AppendRibbon(ribbon);
        const Material* m = l->material.get();
        FxDraw(m ? UseTexture(m->mainTexture) : whiteTex, m ? m->color : Color::white(), false, false);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);

    Transform* ct = camera.transform();
    Vector3 right = ct->right(), up = ct->up(), fwd = ct->forward();
    struct Sorted {
        float depth;
        const Particle* p;
    };
    std::vector<Sorted> order;
    for (const ParticleSystem* s : q.particles) {
        order.clear();
        // Depth is measured along the view direction, which suits quads parallel to the picture
        // plane.
        for (const Particle& p : s->particles()) order.push_back({Vector3::Dot(p.position - eye, fwd), &p});
        // Blended particles must be drawn from far to near. This holds within one system; the
        // systems themselves follow the queue's order.
        if (!s->additive)
            std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
        for (const Sorted& o : order) {
            const Particle& p = *o.p;
            float t = Mathf::Clamp01(p.age / p.lifetime);
            Color c = Color::Lerp(p.color, s->endColor, t);
            // Half the edge length: size 2 with an end multiplier of 3 is, at half its life, 2 * 2
            // * 0.5 = 2, so the quad is 4 wide.
            float half = p.size * Mathf::LerpUnclamped(1.f, s->endSizeMultiplier, t) * 0.5f;
            Vector3 r = right * half, u = up * half;
            auto base = static_cast<std::uint32_t>(fxVerts.size());
            std::uint32_t pc = PackColor(c);
            Vector3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) fxVerts.push_back({{corners[k].x, corners[k].y, corners[k].z}, {uv[k][0], uv[k][1]}, pc});
            fxIdx.insert(fxIdx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        FxDraw(whiteTex, Color::white(), true, s->additive);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace engine
