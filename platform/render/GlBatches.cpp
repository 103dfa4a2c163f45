// Instanced renderers on the GPU: baked into one buffer or drawn as instances, tile by tile.
#include "platform/render/detail/GlImpl.h"

namespace engine {

// The GPU form of one of a renderer's meshes, rebuilt when the instances or the mesh change.
// Baked batches hold every visible instance's copy of the mesh, tile after tile.
GlBackend::Impl::Batch* GlBackend::Impl::UseBatch(const InstancedMeshRenderer& r, bool far) {
    InstanceEntry& e = instances[&r];
    // The map is keyed by address, and a new renderer can be allocated where a destroyed one
    // stood. A different life means the buffers belong to the former one, so they are freed first.
    if (!e.life || e.life != r.life()) {
        FreeInstances(e);
        e.life = r.life();
    }
    const MeshPtr& mesh = far ? r.lodMesh : r.mesh;
    Batch& b = far ? e.lod : e.full;
    if (!mesh) return nullptr;
    MeshEntry* m = UseMesh(mesh);
    if (m->indexCount == 0) return nullptr;
    const std::uint64_t layout = r.layoutVersion();
    // The batch is reused only while the mesh, its version and the renderer's layout are the ones
    // it was built from. The mesh pointer is kept for this comparison alone.
    if (b.vao && b.mesh == mesh.get() && b.meshVersion == mesh->version && b.version == layout) return &b;

    const auto& tiles = r.tiles();
    const int visible = r.visibleCount();
    // The cost of baking is a vertex copy per visible instance: 100 vertices and 50 visible
    // instances make 5000 to hold against the limit. Hiding or showing instances can therefore
    // switch a batch between the two forms.
    const bool bake = mesh->vertices.size() * static_cast<size_t>(visible) <= kBakeLimit;
    // A change of form needs a new vertex array, because the old one remembers its attribute
    // slots, divisors and index buffer. An instanced batch gets no index buffer of its own; it
    // borrows the mesh's.
    if (!b.vao || b.baked != bake) {
        FreeBatch(b);
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        if (bake) glGenBuffers(1, &b.ebo);
    }
    b.baked = bake;
    b.mesh = mesh.get();
    b.meshVersion = mesh->version;
    b.version = layout;
    glBindVertexArray(b.vao);
    if (bake) {
        scratchVerts.clear();
        scratchIdx.clear();
        b.tileFirst.clear();
        b.tileCount.clear();
        b.tileHalf.clear();
        std::vector<int> order;
        for (const auto& tile : tiles) {
            b.tileFirst.push_back(static_cast<GLsizei>(scratchIdx.size()));
            order.clear();
            // Instances at even positions go first, then the odd ones: 7, 9, 12, 15, 20 becomes 7,
            // 12, 20, 9, 15 with half = 3. Thinning so drops every second instance throughout the
            // tile, not one end of the list.
            for (size_t k = 0; k < tile.instances.size(); k += 2) order.push_back(tile.instances[k]);
            const size_t half = order.size();
            for (size_t k = 1; k < tile.instances.size(); k += 2) order.push_back(tile.instances[k]);
            for (size_t k = 0; k < order.size(); ++k) {
                // Reaching the first odd instance, the indices written so far for this tile are
                // the thinned share.
                if (k == half && far) b.tileHalf.push_back(static_cast<GLsizei>(scratchIdx.size()) - b.tileFirst.back());
                int i = order[k];
                const Matrix4x4& place = r.matrices[static_cast<size_t>(i)];
                Matrix4x4 normalPlace;
                float nm[9];
                NormalMatrix(place, nm);
                for (int c = 0; c < 3; ++c)
                    for (int rr = 0; rr < 3; ++rr) normalPlace.at(rr, c) = nm[c * 3 + rr];
                Color tint = static_cast<size_t>(i) < r.colors.size() ? r.colors[static_cast<size_t>(i)] : Color::white();
                // Indices count from the start of the shared vertex list, so each copy's are
                // shifted by the vertices already there.
                auto base = static_cast<std::uint32_t>(scratchVerts.size());
                Pack(*mesh, &place, &normalPlace, tint, scratchVerts);
                GoodIndices(*mesh, base, scratchIdx);
            }
            b.tileCount.push_back(static_cast<GLsizei>(scratchIdx.size()) - b.tileFirst.back());
            // Near batches, and far tiles with fewer than two instances, have not stored a half
            // yet. They get the full count, which keeps the list in step with tileCount.
            if (b.tileHalf.size() < b.tileCount.size()) b.tileHalf.push_back(b.tileCount.back());
        }
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        // The index buffer binding belongs to the bound vertex array, and the attribute pointers
        // capture the array buffer bound at that moment. Both buffers must therefore be bound
        // before MeshAttributes.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        MeshAttributes();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchVerts.size() * sizeof(MeshVertex)), scratchVerts.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchIdx.size() * sizeof(std::uint32_t)), scratchIdx.data(), GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(scratchIdx.size());
        b.instances = 0;
        return &b;
    }
    std::vector<InstanceData> data;
    data.reserve(static_cast<size_t>(visible));
    for (int i = 0; i < r.count(); ++i) {
        if (!r.IsVisible(i)) continue;
        InstanceData id;
        std::memcpy(id.m, r.matrices[static_cast<size_t>(i)].m, sizeof id.m);
        id.color = PackColor(static_cast<size_t>(i) < r.colors.size() ? r.colors[static_cast<size_t>(i)] : Color::white());
        data.push_back(id);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
    MeshAttributes();
    // The mesh attributes above stay tied to the mesh's own buffer; from here on the pointers
    // refer to the per-instance data.
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    for (int c = 0; c < 4; ++c) {
        // A matrix attribute takes four consecutive slots of four floats, here 4 to 7 at byte
        // offsets 0, 16, 32 and 48. Divisor 1 moves them on once per instance instead of once per
        // vertex.
        glEnableVertexAttribArray(static_cast<GLuint>(4 + c));
        glVertexAttribPointer(static_cast<GLuint>(4 + c), 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(c * 16)));
        glVertexAttribDivisor(static_cast<GLuint>(4 + c), 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(InstanceData), reinterpret_cast<void*>(offsetof(InstanceData, color)));
    glVertexAttribDivisor(8, 1);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(InstanceData)), data.data(), GL_DYNAMIC_DRAW);
    b.indexCount = m->indexCount;
    b.instances = static_cast<GLsizei>(data.size());
    b.tileFirst.clear();
    b.tileCount.clear();
    return &b;
}

// Draws the tiles of `d` that use `b` (near, or far and far-thin), nearest first, runs of
// neighbouring ranges joined. Far batches hold each tile's even-numbered instances first,
// so a thinned tile is the first half of its range.
void GlBackend::Impl::DrawTiles(const Batch& b, const InstancedDraw& d, bool far, const std::vector<char>* shadowed, bool wanted) {
    glBindVertexArray(b.vao);
    if (!b.baked) {
        // GPU instances cannot skip tiles: the whole batch, drawn once.
        if (b.instances > 0) glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, b.instances);
        ++drawCalls;
        return;
    }
    rangeCounts.clear();
    rangeOffsets.clear();
    // Index position where the last range ended, or -1 when nothing may be joined to it.
    GLsizei end = -1;
    for (std::uint32_t t : d.order) {
        if (t >= b.tileFirst.size()) continue;
        std::uint8_t use = d.tiles[t];
        if (far ? (use != InstancedDraw::kFar && use != InstancedDraw::kFarThin) : use != InstancedDraw::kNear) continue;
        // Lets the caller split the tiles over two calls, one for each value of `wanted`.
        if (shadowed && static_cast<bool>((*shadowed)[t]) != wanted) continue;
        GLsizei count = use == InstancedDraw::kFarThin ? b.tileHalf[t] : b.tileCount[t];
        if (count == 0) continue;
        // Full tiles of 300 indices at 0 and 300 become one range of 600. A thinned tile opens its
        // own range and ends the run, since the rest of its indices must be skipped.
        if (b.tileFirst[t] == end && count == b.tileCount[t]) {
            rangeCounts.back() += count;
        } else {
            rangeCounts.push_back(count);
            // Offsets are in bytes: index 300 starts at 1200.
            rangeOffsets.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(b.tileFirst[t]) * sizeof(std::uint32_t)));
        }
        end = count == b.tileCount[t] ? b.tileFirst[t] + count : -1;
    }
    if (rangeCounts.empty()) return;
    glMultiDrawElements(GL_TRIANGLES, rangeCounts.data(), GL_UNSIGNED_INT, rangeOffsets.data(), static_cast<GLsizei>(rangeCounts.size()));
    ++drawCalls;
}

// An instanced renderer's near and far tiles; with no material, into the shadow map. Big
// GPU-instanced batches cannot skip tiles and draw whole, with the near mesh if any is near.
void GlBackend::Impl::DrawInstanced(const InstancedDraw& d, const Material* mat) {
    bool nearUsed = false, farUsed = false;
    for (auto u : d.tiles) {
        nearUsed |= u == InstancedDraw::kNear;
        farUsed |= u == InstancedDraw::kFar || u == InstancedDraw::kFarThin;
    }
    const InstancedMeshRenderer& r = *d.renderer;
    for (int pass = 0; pass < 2; ++pass) {
        bool far = pass == 1;
        if (!(far ? farUsed : nearUsed)) continue;
        Batch* b = UseBatch(r, far);
        if (!b) continue;
        // An unbaked batch draws the whole set of instances, so after a near pass it would put the
        // far mesh on top of the near ones.
        if (!b->baked && far && nearUsed) continue;
        if (mat) {
            // Far tiles go without received shadows. Unbaked batches need the instanced variant,
            // which takes each placement from the vertex attributes.
            const unsigned key = DrawKey(*mat, d.receiveShadows && !far) | (b->baked ? 0u : kInstanced);
            if ((key & kShadows) && b->baked && software) {
                // As for meshes: tiles no shadow can reach draw with the plain variant.
                const auto& tiles = r.tiles();
                scratchReach.assign(tiles.size(), 0);
                bool inside = false, outside = false;
                const LightView light(cam.shadowVP, d.model);
                for (size_t t = 0; t < tiles.size(); ++t) {
                    // Far tiles can be left out, as their key has no shadow bit and does not get
                    // here.
                    if (t >= d.tiles.size() || d.tiles[t] != InstancedDraw::kNear) continue;
                    scratchReach[t] = ReachesShadowMap(light, {0, 0, (tiles[t].min + tiles[t].max) * 0.5f, (tiles[t].max - tiles[t].min) * 0.5f});
                    (scratchReach[t] ? inside : outside) = true;
                }
                // Each variant is bound only if some tile needs it. Between them the two calls
                // cover the near tiles once, so the common draw at the end of the loop is skipped.
                for (unsigned k : {key, key & ~kShadows})
                    if (((k == key) ? inside : outside) && BindLit(k, *mat, d.model)) DrawTiles(*b, d, far, &scratchReach, k == key);
                continue;
            }
            if (!BindLit(key, *mat, d.model)) continue;
        } else {
            Program* p = b->baked ? &depthPlain : &depthInstanced;
            Use(p);
            glUniformMatrix4fv(p->Loc("uModel"), 1, GL_FALSE, d.model.m);
        }
        DrawTiles(*b, d, far);
    }
}

} // namespace engine
