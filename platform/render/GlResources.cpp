// Meshes, textures and render targets on the GPU: uploaded when their version changes, freed when their owner goes.
#include "platform/render/detail/GlImpl.h"

namespace engine {

// The GL context must still be current here. Names that were never generated are 0, which the
// glDelete calls for textures, buffers and vertex arrays ignore.
GlBackend::Impl::~Impl() {
    for (auto& [k, e] : meshes) FreeMesh(e);
    for (auto& [k, e] : textures) glDeleteTextures(1, &e.id);
    for (auto& [k, e] : instances) FreeInstances(e);
    for (auto& [k, t] : targets) FreeTarget(t);
    for (auto& [k, p] : litPrograms) glDeleteProgram(p.id);
    for (Program* p : {&depthPlain, &depthInstanced, &fx, &sky})
        if (p->id) glDeleteProgram(p->id);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &fxVao);
    glDeleteBuffers(1, &fxVbo);
    glDeleteBuffers(1, &fxEbo);
    glDeleteTextures(1, &whiteTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
}

void GlBackend::Impl::FreeMesh(MeshEntry& e) {
    glDeleteVertexArrays(1, &e.vao);
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ebo);
    // The zeroed vao tells UseMesh to generate new objects if the entry is used again.
    e = {};
}

void GlBackend::Impl::FreeBatch(Batch& b) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ebo);
    b = {};
}

void GlBackend::Impl::FreeInstances(InstanceEntry& e) {
    FreeBatch(e.full);
    FreeBatch(e.lod);
}

// The colour texture is not freed here: it belongs to the entry in `textures`. The zeroed fbo
// makes UseTarget build the target anew.
void GlBackend::Impl::FreeTarget(TargetEntry& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.depth = 0;
}

// Drops GPU copies of meshes, textures and instance lists nobody uses any more.
void GlBackend::Impl::Purge() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.mesh.expired()) {
            FreeMesh(it->second);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    // Only the framebuffer and depth buffer go here; the colour texture goes in the next loop,
    // where its own entry has expired as well.
    for (auto it = targets.begin(); it != targets.end();) {
        if (it->second.colour.expired()) {
            FreeTarget(it->second);
            it = targets.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        // Textures passed by reference have a fingerprint but no owner to watch, so they go by
        // age. One last used in frame 100 is kept through frame 700 and dropped by a purge in
        // frame 701.
        bool raw = it->second.fingerprint != 0 && !it->second.renderTarget;
        if (raw ? it->second.lastUse + 600 < frame : it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = instances.begin(); it != instances.end();) {
        if (!it->second.life->alive) {
            FreeInstances(it->second);
            it = instances.erase(it);
        } else {
            ++it;
        }
    }
}

// Appends to `out`, so several meshes can be packed one after another. A null `place` or
// `normalPlace` leaves positions or normals in the mesh's own space. Vertices beyond a shorter
// normal, uv or colour list get up, zero or white.
void GlBackend::Impl::Pack(const Mesh& m, const Matrix4x4* place, const Matrix4x4* normalPlace, Color tint, std::vector<MeshVertex>& out) {
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Vector3 p = place ? place->MultiplyPoint(m.vertices[i]) : m.vertices[i];
        Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
        // Scale in the matrix changes a normal's length, so it is brought back to one.
        if (normalPlace) n = normalPlace->MultiplyVector(n).normalized();
        Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, PackColor(c)});
    }
}

// Triangles whose indices are all inside the vertex list, offset by `base`.
void GlBackend::Impl::GoodIndices(const Mesh& m, std::uint32_t base, std::vector<std::uint32_t>& out) {
    const size_t n = m.vertices.size();
    // One or two indices left over at the end are ignored, and a bad index drops its whole
    // triangle, so the output stays a multiple of three, which SplitLarge counts on. With a base
    // of 100 the triangle 0, 1, 2 becomes 100, 101, 102.
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
        if (m.triangles[i] < n && m.triangles[i + 1] < n && m.triangles[i + 2] < n)
            out.insert(out.end(), {base + m.triangles[i], base + m.triangles[i + 1], base + m.triangles[i + 2]});
}

// Meshes wider than this (metres, own space) with enough triangles are kept in pieces of about
// kPieceCell metres, at least a kPieceGridMin and at most a kPieceGridMax grid.
constexpr float kPieceSpan = 100.f;
constexpr size_t kPieceMinTriangles = 256;
constexpr float kPieceCell = 20.f;
// A mesh 300 wide would want 15 cells a side and gets 24 of 12.5; one 1000 wide gets 50 of 20; one
// 5000 wide would want 250 and gets 128 of about 39.
constexpr int kPieceGridMin = 24, kPieceGridMax = 128;

// Reorders `idx` so the triangles of each cell of a grid over the mesh's ground plan are together,
// and lists the cells as pieces; a small mesh is one piece.
void GlBackend::Impl::SplitLarge(const Mesh& m, std::vector<std::uint32_t>& idx, std::vector<MeshEntry::Piece>& out) {
    const size_t tris = idx.size() / 3;
    if (tris == 0 || m.vertices.empty()) return;
    // The bounds come from the indexed vertices, so vertices no triangle uses do not widen them.
    Vector3 lo = m.vertices[idx[0]], hi = lo;
    for (std::uint32_t i : idx) {
        const Vector3& v = m.vertices[i];
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    const float sx = hi.x - lo.x, sz = hi.z - lo.z;
    // Height does not count towards the span, because the grid divides x and z only. It still
    // enters the piece's box.
    if (tris < kPieceMinTriangles || std::max(sx, sz) < kPieceSpan) {
        out.push_back({0, static_cast<GLsizei>(idx.size()), (lo + hi) * 0.5f, (hi - lo) * 0.5f});
        return;
    }
    const int grid = std::clamp(static_cast<int>(std::max(sx, sz) / kPieceCell), kPieceGridMin, kPieceGridMax);
    // A triangle goes to the cell of its centroid, so it lands in exactly one piece even if it
    // reaches over the cell's edge.
    auto cellOf = [&](size_t t) {
        Vector3 c = (m.vertices[idx[t * 3]] + m.vertices[idx[t * 3 + 1]] + m.vertices[idx[t * 3 + 2]]) * (1.f / 3.f);
        // With sx = 300, grid = 24 and a centroid 130 from the low side: 130 / 300 * 24 = 10.4,
        // column 10. The clamp keeps a centroid on the far edge in the last column, and the 1e-3
        // floor avoids dividing by zero on a mesh with no width.
        int cx = std::clamp(static_cast<int>((c.x - lo.x) / std::max(sx, 1e-3f) * grid), 0, grid - 1);
        int cz = std::clamp(static_cast<int>((c.z - lo.z) / std::max(sz, 1e-3f) * grid), 0, grid - 1);
        return cz * grid + cx;
    };
    std::vector<std::vector<std::uint32_t>> cells(static_cast<size_t>(grid * grid));
    for (size_t t = 0; t < tris; ++t) {
        auto& cell = cells[static_cast<size_t>(cellOf(t))];
        cell.insert(cell.end(), {idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]});
    }
    // The cells hold copies by now, so the list can be refilled in cell order. Its length does not
    // change, and drawing it whole still draws the whole mesh.
    idx.clear();
    for (const auto& cell : cells) {
        // Pieces are listed in the order their indices are written, with no gap between them.
        // DrawMesh relies on that when it joins neighbouring pieces into one draw.
        if (cell.empty()) continue;
        MeshEntry::Piece p;
        p.first = static_cast<GLsizei>(idx.size());
        p.count = static_cast<GLsizei>(cell.size());
        // The box is taken from the piece's own vertices and not from the cell, so it covers
        // triangles that hang over the edge; boxes of neighbouring pieces may overlap.
        Vector3 a = m.vertices[cell[0]], b = a;
        for (std::uint32_t i : cell) {
            const Vector3& v = m.vertices[i];
            a = {std::min(a.x, v.x), std::min(a.y, v.y), std::min(a.z, v.z)};
            b = {std::max(b.x, v.x), std::max(b.y, v.y), std::max(b.z, v.z)};
        }
        p.centre = (a + b) * 0.5f;
        p.extent = (b - a) * 0.5f;
        idx.insert(idx.end(), cell.begin(), cell.end());
        out.push_back(p);
    }
}

GlBackend::Impl::MeshEntry* GlBackend::Impl::UseMesh(const MeshPtr& mesh) {
    MeshEntry& e = meshes[mesh.get()];
    // The map is keyed by address, which a new mesh can inherit from a dead one. Comparing owners
    // both ways, plus the expiry check, tells them apart even when the versions are equal.
    bool same = !e.mesh.owner_before(mesh) && !mesh.owner_before(e.mesh) && !e.mesh.expired();
    if (same && e.version == mesh->version && e.vao) return &e;
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
        MeshAttributes();
    } else {
        // The vertex array brings its element buffer back with it; the array buffer binding is not
        // part of it and must be restored for the upload below.
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    }
    e.mesh = mesh;
    e.version = mesh->version;
    scratchVerts.clear();
    scratchIdx.clear();
    Pack(*mesh, nullptr, nullptr, Color::white(), scratchVerts);
    // Indices past the vertex list would read outside the buffer: those triangles are dropped.
    GoodIndices(*mesh, 0, scratchIdx);
    e.pieces.clear();
    // Must come before the index upload, as it reorders scratchIdx. Without a software rasteriser
    // the pieces stay empty and DrawMesh draws the mesh in one call.
    if (software) SplitLarge(*mesh, scratchIdx, e.pieces);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchVerts.size() * sizeof(MeshVertex)), scratchVerts.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchIdx.size() * sizeof(std::uint32_t)), scratchIdx.data(), GL_STATIC_DRAW);
    e.indexCount = static_cast<GLsizei>(scratchIdx.size());
    // Instance batches drawn from the old buffers must rebuild.
    for (auto& [r, inst] : instances)
        for (Batch* b : {&inst.full, &inst.lod})
            if (b->mesh == mesh.get()) b->meshVersion = 0;
    // After an upload the mesh's vertex array is still bound, but the early return above binds
    // nothing, so callers bind e.vao themselves.
    return &e;
}

void GlBackend::Impl::Upload(TextureEntry& e, const Texture2D& tex) {
    if (!e.id) glGenTextures(1, &e.id);
    e.version = tex.version;
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width(), tex.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.rgba().data());
    // Has to follow every upload of level 0, since the minifying filter reads the smaller levels
    // and they would keep the old picture.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// A new texture at the address of a dead one: forget the old GPU copy and target.
void GlBackend::Impl::Forget(const Texture2D* key, TextureEntry& e) {
    // UseTexture also comes here with an entry it has just created; its id is then 0 and the
    // delete does nothing.
    glDeleteTextures(1, &e.id);
    e = {};
    auto t = targets.find(key);
    if (t != targets.end()) {
        FreeTarget(t->second);
        targets.erase(t);
    }
}

GLuint GlBackend::Impl::UseTexture(const TexturePtr& tex) {
    if (!tex) return whiteTex;
    TextureEntry& e = textures[tex.get()];
    bool same = !e.texture.owner_before(tex) && !tex.owner_before(e.texture) && !e.texture.expired();
    if (!same) Forget(tex.get(), e);
    e.texture = tex;
    // A render target's pixels are drawn on the GPU; uploading the texture's own pixels would
    // replace them.
    if (e.renderTarget) return e.id;
    if (e.id && e.version == tex->version) return e.id;
    Upload(e, *tex);
    return e.id;
}

// Identifies a texture known only by reference (interface pictures): its size, version and
// a sample of its pixels.
std::uint64_t GlBackend::Impl::Fingerprint(const Texture2D& t) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<std::uint64_t>(t.width()));
    mix(static_cast<std::uint64_t>(t.height()));
    mix(t.version);
    const auto& px = t.rgba();
    // About 64 samples whatever the size: 256x256 is 262144 bytes, so the step is 4096. Rounding
    // down to a multiple of 4 keeps each sample on a pixel's first byte, and the floor of 4 makes
    // small pictures read every pixel. Changes between samples show only through the version.
    size_t step = std::max<size_t>(4, (px.size() / 64) & ~size_t(3));
    for (size_t i = 0; i + 3 < px.size(); i += step) {
        std::uint32_t v;
        std::memcpy(&v, &px[i], 4);
        mix(v);
    }
    return h;
}

GLuint GlBackend::Impl::UseTexture(const Texture2D& tex) {
    auto it = textures.find(&tex);
    if (it != textures.end()) {
        // A live owner at this address is this very texture.
        if (auto owner = it->second.texture.lock()) return UseTexture(owner);
    }
    TextureEntry& e = textures[&tex];
    // No live owner was found above, so this entry is left from a dead render target at the same
    // address.
    if (e.renderTarget) Forget(&tex, e);
    std::uint64_t fp = Fingerprint(tex);
    // Purge measures the age of ownerless textures from this frame, so it is stamped even when
    // nothing is uploaded.
    e.lastUse = frame;
    if (e.id && e.fingerprint == fp) return e.id;
    Upload(e, tex);
    e.fingerprint = fp;
    return e.id;
}

// Gives null if the driver rejects the framebuffer. A rebuild leaves the new framebuffer bound
// while a reuse binds nothing, so the caller has to bind it.
GlBackend::Impl::TargetEntry* GlBackend::Impl::UseTarget(const RenderTexture& rt) {
    const TexturePtr& colour = rt.texture();
    TargetEntry& t = targets[colour.get()];
    bool same = !t.colour.owner_before(colour) && !colour.owner_before(t.colour) && !t.colour.expired();
    if (same && t.fbo && t.width == rt.width() && t.height == rt.height()) return &t;
    if (t.fbo) FreeTarget(t);
    // The colour texture is registered in `textures` so that UseTexture finds it when a material
    // samples the target; renderTarget keeps it from being uploaded over.
    TextureEntry& tex = textures[colour.get()];
    if (tex.id) glDeleteTextures(1, &tex.id);
    tex = {};
    tex.texture = colour;
    tex.renderTarget = true;
    glGenTextures(1, &tex.id);
    glBindTexture(GL_TEXTURE_2D, tex.id);
    // Null data only reserves the storage; the contents are undefined until something is drawn or
    // cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogError("render: a render texture of " + std::to_string(rt.width()) + "x" + std::to_string(rt.height()) +
                        " could not be created");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Leaves fbo at 0, so the next call fails the reuse test and tries again.
        FreeTarget(t);
        return nullptr;
    }
    t.colour = colour;
    t.width = rt.width();
    t.height = rt.height();
    return &t;
}

} // namespace engine
