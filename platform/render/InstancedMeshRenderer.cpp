/*
 * Keeps per-instance matrices, colours and visibility flags, and sorts the visible instances into
 * x/z tiles with bounding boxes. Edits raise a version; the tile queries go through Layout, which
 * rebuilds only when the versions, meshes or tile size differ from the last run. The colour and
 * visibility lists may be shorter than the matrix list, so writers pad them first.
 */
#include "platform/render/InstancedMeshRenderer.h"

#include <cmath>
#include <limits>
#include <map>

namespace engine {

int InstancedMeshRenderer::Add(const Matrix4x4& m, Color c) {
    matrices.push_back(m);
    // Earlier instances may lack colours. With 3 uncoloured ones, the list is padded to 3 so that
    // c lands at index 3.
    if (colors.size() + 1 < matrices.size()) colors.resize(matrices.size() - 1, Color::white());
    colors.push_back(c);
    MarkChanged();
    return count() - 1;
}

void InstancedMeshRenderer::Set(int index, const Matrix4x4& m, Color c) {
    if (index < 0 || index >= count()) return;
    matrices[static_cast<size_t>(index)] = m;
    SetColor(index, c);
}

void InstancedMeshRenderer::SetColor(int index, Color c) {
    if (index < 0 || index >= count()) return;
    if (colors.size() < matrices.size()) colors.resize(matrices.size(), Color::white());
    colors[static_cast<size_t>(index)] = c;
    MarkChanged();
}

void InstancedMeshRenderer::SetVisible(int index, bool show) {
    if (index < 0 || index >= count()) return;
    if (visible.size() < matrices.size()) visible.resize(matrices.size(), 1);
    // Leaving early on no change spares a rebuild of the tiles.
    if ((visible[static_cast<size_t>(index)] != 0) == show) return;
    visible[static_cast<size_t>(index)] = show ? 1 : 0;
    MarkChanged();
}

bool InstancedMeshRenderer::IsVisible(int index) const {
    if (index < 0 || index >= count()) return false;
    return static_cast<size_t>(index) >= visible.size() || visible[static_cast<size_t>(index)] != 0;
}

int InstancedMeshRenderer::visibleCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i) n += IsVisible(i) ? 1 : 0;
    return n;
}

void InstancedMeshRenderer::Clear() {
    matrices.clear();
    colors.clear();
    visible.clear();
    MarkChanged();
}

void InstancedMeshRenderer::Layout() const {
    Key key{version_, mesh.get(), mesh ? mesh->version : 0, lodMesh.get(), lodMesh ? lodMesh->version : 0, tileSize};
    // Layout version 0 means nothing has been laid out yet.
    if (key == layoutKey_ && layoutVersion_ != 0) return;
    layoutKey_ = key;
    ++layoutVersion_;
    tiles_.clear();
    const float inf = std::numeric_limits<float>::infinity();
    min_ = {inf, inf, inf};
    max_ = {-inf, -inf, -inf};
    // A box holding both meshes, so tiles bound whichever is drawn.
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const Mesh* m : {mesh.get(), lodMesh.get()})
        if (m && !m->vertices.empty()) {
            lo = Vector3::Min(lo, m->boundsMin());
            hi = Vector3::Max(hi, m->boundsMax());
        }
    // Without vertices the box is still inverted; a point at the origin keeps the tile bounds
    // finite.
    if (lo.x > hi.x) lo = hi = Vector3{};
    // A tiny, zero or negative size means huge cells, in practice at most four, split at x = 0 and
    // z = 0.
    const float size = tileSize > 0.01f ? tileSize : 1e9f;
    std::map<std::pair<long, long>, size_t> index;
    for (int i = 0; i < count(); ++i) {
        if (!IsVisible(i)) continue;
        const Matrix4x4& t = matrices[static_cast<size_t>(i)];
        Vector3 at = t.MultiplyPoint({});
        // Floor, not truncation: at size 12, x = -3 goes to cell -1 and x = 3 to cell 0.
        auto cell = std::make_pair(static_cast<long>(std::floor(at.x / size)), static_cast<long>(std::floor(at.z / size)));
        auto it = index.find(cell);
        if (it == index.end()) {
            it = index.emplace(cell, tiles_.size()).first;
            tiles_.push_back({{inf, inf, inf}, {-inf, -inf, -inf}, {}});
        }
        Tile& tile = tiles_[it->second];
        tile.instances.push_back(i);
        // The bits of c pick the eight corners, since a rotated box can have its extremes at any
        // of them.
        for (int c = 0; c < 8; ++c) {
            Vector3 w = t.MultiplyPoint({(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z});
            tile.min = Vector3::Min(tile.min, w);
            tile.max = Vector3::Max(tile.max, w);
        }
        min_ = Vector3::Min(min_, tile.min);
        max_ = Vector3::Max(max_, tile.max);
    }
    // No visible instance: an empty box at the origin instead of infinities.
    if (min_.x > max_.x) min_ = max_ = Vector3{};
}

const std::vector<InstancedMeshRenderer::Tile>& InstancedMeshRenderer::tiles() const {
    Layout();
    return tiles_;
}

void InstancedMeshRenderer::LocalBounds(Vector3& mn, Vector3& mx) const {
    Layout();
    mn = min_;
    mx = max_;
}

std::uint64_t InstancedMeshRenderer::layoutVersion() const {
    Layout();
    return layoutVersion_;
}

} // namespace engine
