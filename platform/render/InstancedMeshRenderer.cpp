#include "platform/render/InstancedMeshRenderer.h"

#include <limits>

namespace engine {

int InstancedMeshRenderer::Add(const Matrix4x4& m, Color c) {
    matrices.push_back(m);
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

void InstancedMeshRenderer::LocalBounds(Vector3& mn, Vector3& mx) const {
    const Mesh* m = mesh.get();
    std::uint64_t mv = m ? m->version : 0;
    if (boundsVersion_ != version_ || boundsMesh_ != m || boundsMeshVersion_ != mv) {
        boundsVersion_ = version_;
        boundsMesh_ = m;
        boundsMeshVersion_ = mv;
        const float inf = std::numeric_limits<float>::infinity();
        min_ = {inf, inf, inf};
        max_ = {-inf, -inf, -inf};
        Vector3 lo = m ? m->boundsMin() : Vector3{}, hi = m ? m->boundsMax() : Vector3{};
        for (int i = 0; i < count(); ++i) {
            if (!IsVisible(i)) continue;
            const Matrix4x4& t = matrices[static_cast<size_t>(i)];
            for (int c = 0; c < 8; ++c) {
                Vector3 p{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
                Vector3 w = t.MultiplyPoint(p);
                min_ = Vector3::Min(min_, w);
                max_ = Vector3::Max(max_, w);
            }
        }
        if (min_.x > max_.x) min_ = max_ = Vector3{};
    }
    mn = min_;
    mx = max_;
}

} // namespace engine
