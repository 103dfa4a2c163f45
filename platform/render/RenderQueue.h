#pragma once
// What one camera draws this frame, worked out without any GPU: layer masks, enabled state,
// frustum culling, transparent sorting and the sun's shadow volume. Backends only execute it.
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Mesh.h"

namespace engine {

class Camera;
class Light;
class World;
class MeshRenderer;
class InstancedMeshRenderer;
class ParticleSystem;
class TrailRenderer;
class LineRenderer;
class Material;

// Six inward-facing planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside).
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};
    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    bool IntersectsSphere(Vector3 centre, float radius) const;
};

struct MeshDraw {
    MeshPtr mesh;
    const Material* material = nullptr;
    Matrix4x4 model;
    bool receiveShadows = true; // wants shadows and reaches into the shadowed area
    float distance = 0; // eye to the bounds centre
};

struct InstancedDraw {
    // Very far tiles draw every other instance, with the lodMesh.
    enum TileUse : std::uint8_t { kSkip = 0, kNear = 1, kFar = 2, kFarThin = 3 };
    InstancedMeshRenderer* renderer = nullptr;
    Matrix4x4 model;
    std::vector<std::uint8_t> tiles; // per renderer tile, how it is drawn
    std::vector<std::uint32_t> order; // tiles to draw, nearest first
    int instances = 0;               // drawn this time
    bool receiveShadows = false;     // for the near tiles; distant stand-ins are never shadowed
};

// The sun's orthographic view around the part of the scene the camera sees.
struct ShadowView {
    bool enabled = false;
    Matrix4x4 viewProjection;
    Vector3 centre;
    float radius = 0;
    int mapSize = 2048;
};

struct RenderQueue {
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent; // farthest first
    std::vector<InstancedDraw> instanced;
    std::vector<MeshDraw> shadowCasters;
    std::vector<InstancedDraw> instancedCasters;
    std::vector<ParticleSystem*> particles;
    std::vector<TrailRenderer*> trails;
    std::vector<LineRenderer*> lines;
    ShadowView shadow;
    const Light* sun = nullptr;
};

// Local bounding spheres of meshes, recomputed when a mesh's version changes.
class BoundsCache {
public:
    struct Sphere {
        Vector3 centre;
        float radius = 0;
    };
    Sphere Get(const MeshPtr& mesh);
    void Purge();

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        std::uint64_t version = 0;
        Sphere sphere;
    };
    std::unordered_map<const Mesh*, Entry> entries_;
};

ShadowView FitShadow(const Camera& camera, const Light& sun, int mapSize);
RenderQueue BuildRenderQueue(World& world, const Camera& camera, BoundsCache& bounds, int shadowMapSize = 2048);

} // namespace engine
