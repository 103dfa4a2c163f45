#pragma once
// One mesh drawn many times in a single draw call (the crop plants of a field). Instance matrices
// are relative to this object's transform. Edit through the methods, or edit `matrices`/`colors`
// directly and call MarkChanged. Instances are grouped into square tiles of the object's x/z
// plane so the renderer can leave out tiles outside the view and use lodMesh for distant ones.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/render/Material.h"
#include "platform/engine/Registry.h"

namespace engine {

class InstancedMeshRenderer final : public Component, public Registered<InstancedMeshRenderer> {
public:
    MeshPtr mesh;
    MaterialPtr material;
    // A cheaper mesh drawn for tiles farther than lodDistance from the eye (0: never).
    MeshPtr lodMesh;
    float lodDistance = 0.f;
    float tileSize = 12.f;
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

    struct Tile {
        Vector3 min, max;           // local box around its instances' meshes
        std::vector<int> instances; // visible ones, in index order
    };
    // Visible instances by tile (recomputed after a change of instances, meshes or tile size).
    const std::vector<Tile>& tiles() const;
    // Local-space box around every visible instance's mesh.
    void LocalBounds(Vector3& min, Vector3& max) const;
    // Changes whenever tiles() does.
    std::uint64_t layoutVersion() const;

    void OnEnable() override { Registry<InstancedMeshRenderer>::Add(this); }
    void OnDisable() override { Registry<InstancedMeshRenderer>::Remove(this); }
    void OnDestroy() override { Registry<InstancedMeshRenderer>::Remove(this); }

private:
    void Layout() const;
    std::uint64_t version_ = 1;
    struct Key {
        std::uint64_t version = 0;
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        const Mesh* lod = nullptr;
        std::uint64_t lodVersion = 0;
        float tileSize = 0;
        bool operator==(const Key&) const = default;
    };
    mutable Key layoutKey_;
    mutable std::uint64_t layoutVersion_ = 0;
    mutable std::vector<Tile> tiles_;
    mutable Vector3 min_, max_;
};

} // namespace engine
