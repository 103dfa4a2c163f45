#pragma once
// One mesh drawn many times in a single draw call (the crop plants of a field). Instance matrices
// are relative to this object's transform. Edit through the methods, or edit `matrices`/`colors`
// directly and call MarkChanged.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/Registry.h"

namespace engine {

class InstancedMeshRenderer final : public Component, public Registered<InstancedMeshRenderer> {
public:
    MeshPtr mesh;
    MaterialPtr material;
    bool castShadows = false;
    bool receiveShadows = true;

    std::vector<Matrix4x4> matrices;
    std::vector<Color> colors;          // per instance; missing entries draw white
    std::vector<std::uint8_t> visible;  // per instance; missing entries are visible

    int Add(const Matrix4x4& m, Color c = Color::white());
    void Set(int index, const Matrix4x4& m, Color c);
    void SetColor(int index, Color c);
    void SetVisible(int index, bool show);
    bool IsVisible(int index) const;
    void Clear();
    int count() const { return static_cast<int>(matrices.size()); }
    int visibleCount() const;
    void MarkChanged() { ++version_; }
    std::uint64_t version() const { return version_; }

    // Local-space box around every visible instance's mesh (recomputed after a change).
    void LocalBounds(Vector3& min, Vector3& max) const;

    void OnEnable() override { Registry<InstancedMeshRenderer>::Add(this); }
    void OnDisable() override { Registry<InstancedMeshRenderer>::Remove(this); }
    void OnDestroy() override { Registry<InstancedMeshRenderer>::Remove(this); }

private:
    std::uint64_t version_ = 1;
    mutable std::uint64_t boundsVersion_ = 0;
    mutable std::uint64_t boundsMeshVersion_ = 0;
    mutable const Mesh* boundsMesh_ = nullptr;
    mutable Vector3 min_, max_;
};

} // namespace engine
