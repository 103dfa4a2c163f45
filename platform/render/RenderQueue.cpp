/*
 * Turns the enabled renderers of a world into per-camera draw lists. BuildRenderQueue first fits
 * the sun's shadow window, because both the caster lists and the receive-shadow flags depend on
 * it, then tests bounding spheres against the camera's and the light's frustums. Mesh spheres come
 * from a BoundsCache the caller keeps between frames, while instanced renderers are culled tile by
 * tile. The queue holds raw pointers to materials, lights and effect components, so it must be
 * used while those still exist.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

namespace engine {
namespace {
// Longest of the three basis columns. A bounding sphere must grow by the largest axis scale to
// keep enclosing its mesh: a scale of (1, 3, 2) gives 3.
float MaxScale(const Matrix4x4& m) {
    auto len = [&](int c) { return std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c)); };
    return std::max(len(0), std::max(len(1), len(2)));
}
// Beyond this many lod distances, instanced tiles thin out to every other instance.
constexpr float kThinFactor = 2.5f;

bool Layered(const Camera& cam, const GameObject* go) {
    // The clamp keeps the shift below within the 32 bits of the mask.
    int layer = std::clamp(go->layer, 0, 31);
    return (cam.cullingMask & (1 << layer)) != 0;
}
} // namespace

// A point is inside when its clip x, y and z each lie between -w and w. Each of those six
// inequalities is the last matrix row plus or minus another row, which gives the planes directly
// in the space the matrix maps from.
Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    Frustum f;
    auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    for (int i = 0; i < 4; ++i) {
        f.planes[0][i] = r3[i] + r0[i];
        f.planes[1][i] = r3[i] - r0[i];
        f.planes[2][i] = r3[i] + r1[i];
        f.planes[3][i] = r3[i] - r1[i];
        f.planes[4][i] = r3[i] + r2[i];
        f.planes[5][i] = r3[i] - r2[i];
    }
    for (auto& p : f.planes) {
        // Unit normals make the plane value a true distance, which IntersectsSphere relies on when
        // it compares it with a radius. A zero normal is left alone to avoid dividing by zero.
        float n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (n > 0.f)
            for (float& v : p) v /= n;
    }
    return f;
}

// Rejects a sphere only when it lies wholly behind one plane. One just outside a corner may still
// pass, which costs a needless draw but loses nothing visible.
bool Frustum::IntersectsSphere(Vector3 c, float r) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

BoundsCache::Sphere BoundsCache::Get(const MeshPtr& mesh) {
    Entry& e = entries_[mesh.get()];
    // The key is a bare address, which a new mesh can reuse after the old one is freed. Comparing
    // ownership as well as the version keeps the old mesh's sphere from being returned for it.
    bool same = !e.mesh.owner_before(mesh) && !mesh.owner_before(e.mesh) && !e.mesh.expired();
    if (!same || e.version != mesh->version) {
        e.mesh = mesh;
        e.version = mesh->version;
        Vector3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        e.sphere.centre = (lo + hi) * 0.5f;
        // Half the box diagonal, so the sphere holds every corner: a box 2 units on each side
        // gives about 1.73.
        e.sphere.radius = (hi - lo).magnitude() * 0.5f;
    }
    return e.sphere;
}

void BoundsCache::Purge() {
    // Entries hold weak references and so do not keep meshes alive, but they stay in the map until
    // erased here.
    for (auto it = entries_.begin(); it != entries_.end();) it = it->second.mesh.expired() ? entries_.erase(it) : std::next(it);
}

ShadowView FitShadow(const Camera& cam, const Light& sun, int mapSize) {
    ShadowView s;
    if (sun.shadows == LightShadows::None || !cam.allowShadows || sun.shadowDistance <= 0.f) return s;
    Transform* ct = cam.transform();
    float dist = std::min(sun.shadowDistance, cam.farClipPlane);
    // A sphere around the near part of the view: stable as the camera turns.
    float radius = dist * 0.5f;
    Vector3 centre = ct->position() + ct->forward().normalized() * (dist * 0.5f);
    if (cam.orthographic) {
        // The factor, just above the square root of 2, reaches the corners of a square view; the
        // longer side is used for both axes.
        radius = std::max(radius, cam.orthographicSize * std::max(1.f, cam.aspect()) * 1.42f);
        centre = ct->position() + ct->forward().normalized() * std::min(dist * 0.5f, cam.farClipPlane * 0.5f);
    }
    Vector3 dir = sun.direction();
    if (dir.sqrMagnitude() < 1e-8f) dir = Vector3::down();
    // With a nearly vertical sun the usual up vector would be almost parallel to the view
    // direction and leave the light's frame undefined, so another axis takes over.
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    // The light's frame is anchored at the world origin and only its window moves, snapped to
    // whole shadow texels, so shadow edges do not crawl as the camera moves.
    Matrix4x4 view = Matrix4x4::LookAt(Vector3::zero(), dir, up);
    // World size of one shadow texel: a radius of 30 and a 2048 map give about 0.029. The radius
    // does not depend on where the camera is or looks, so the snapping grid below holds still as
    // it moves.
    float texel = 2.f * radius / static_cast<float>(std::max(1, mapSize));
    Vector3 lc = view.MultiplyPoint(centre);
    float cx = std::round(lc.x / texel) * texel, cy = std::round(lc.y / texel) * texel;
    Matrix4x4 proj = Matrix4x4::Ortho(cx - radius, cx + radius, cy - radius, cy + radius, lc.z - radius * 2.f, lc.z + radius * 2.f);
    s.enabled = true;
    s.viewProjection = proj * view;
    s.centre = centre;
    s.radius = radius;
    s.mapSize = mapSize;
    return s;
}

RenderQueue BuildRenderQueue(World& world, const Camera& cam, BoundsCache& bounds, int shadowMapSize) {
    RenderQueue q;
    const Light* sun = Light::Sun(world);
    q.sun = sun;
    if (sun) q.shadow = FitShadow(cam, *sun, shadowMapSize);
    Frustum view = Frustum::FromMatrix(cam.viewProjectionMatrix());
    // The empty frustum is a placeholder; each use of it below first checks that shadows are
    // enabled.
    Frustum light = q.shadow.enabled ? Frustum::FromMatrix(q.shadow.viewProjection) : Frustum{};
    Vector3 eye = cam.transform()->position();
    // Only what reaches into the shadow map's area can be shadowed.
    auto inShadow = [&](Vector3 c, float rad) {
        // The shadow window is a square, whose corners lie about 1.41 radii from its centre. With
        // a radius of 30, an object of radius 2 qualifies within 44.6.
        return q.shadow.enabled && Vector3::Distance(c, q.shadow.centre) < q.shadow.radius * 1.42f + rad;
    };

    for (MeshRenderer* r : Registry<MeshRenderer>::InWorld(world)) {
        GameObject* go = r->gameObject();
        if (!Layered(cam, go) || !r->sharedMaterial) continue;
        MeshFilter* f = go->GetComponent<MeshFilter>();
        if (!f || !f->sharedMesh || f->sharedMesh->triangles.empty()) continue;
        MeshDraw d;
        d.mesh = f->sharedMesh;
        d.material = r->sharedMaterial.get();
        d.model = go->transform()->localToWorldMatrix();
        BoundsCache::Sphere s = bounds.Get(d.mesh);
        Vector3 c = d.model.MultiplyPoint(s.centre);
        float rad = s.radius * MaxScale(d.model);
        d.receiveShadows = r->receiveShadows && inShadow(c, rad);
        d.distance = Vector3::Distance(eye, c);
        // Must come before the view test: something outside the picture can still throw a shadow
        // into it. The draw is copied here because the push below moves it away.
        if (q.shadow.enabled && r->castShadows && !d.material->transparent && light.IntersectsSphere(c, rad)) q.shadowCasters.push_back(d);
        if (!view.IntersectsSphere(c, rad)) continue;
        (d.material->transparent ? q.transparent : q.opaque).push_back(std::move(d));
    }
    std::sort(q.transparent.begin(), q.transparent.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
    // Opaque front to back lets depth testing skip hidden pixels.
    std::sort(q.opaque.begin(), q.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });

    for (InstancedMeshRenderer* r : Registry<InstancedMeshRenderer>::InWorld(world)) {
        GameObject* go = r->gameObject();
        if (!Layered(cam, go) || !r->mesh || !r->material || r->mesh->triangles.empty() || r->count() == 0) continue;
        const Matrix4x4 model = go->transform()->localToWorldMatrix();
        const float scale = MaxScale(model);
        const bool hasLod = r->lodMesh && !r->lodMesh->triangles.empty() && r->lodDistance > 0.f;
        const auto& tiles = r->tiles();
        // Tiles seen by `frustum`, each with the mesh its distance from the eye asks for.
        auto pick = [&](const Frustum& frustum, InstancedDraw& d) {
            d.renderer = r;
            d.model = model;
            // One entry per renderer tile, so indices match the renderer's list and tiles that
            // fail the test stay skipped.
            d.tiles.assign(tiles.size(), InstancedDraw::kSkip);
            bool nearShadowed = false;
            std::vector<std::pair<float, std::uint32_t>> byDistance;
            for (size_t t = 0; t < tiles.size(); ++t) {
                Vector3 c = model.MultiplyPoint((tiles[t].min + tiles[t].max) * 0.5f);
                float rad = (tiles[t].max - tiles[t].min).magnitude() * 0.5f * scale;
                if (!frustum.IntersectsSphere(c, rad)) continue;
                // Measured to the near edge of the tile, and negative when the eye is inside its
                // sphere, so such a tile gets the full mesh. With lodDistance 40, a gap of 92
                // picks the far mesh and a gap of 112 also thins it, as the limit is 100.
                float gap = Vector3::Distance(eye, c) - rad;
                bool far = hasLod && gap > r->lodDistance;
                bool thin = far && gap > r->lodDistance * kThinFactor && tiles[t].instances.size() > 1;
                d.tiles[t] = thin ? InstancedDraw::kFarThin : far ? InstancedDraw::kFar : InstancedDraw::kNear;
                int n = static_cast<int>(tiles[t].instances.size());
                // Rounded up because every other instance starts with the first: 7 instances draw
                // numbers 0, 2, 4 and 6.
                d.instances += thin ? (n + 1) / 2 : n;
                if (!far && inShadow(c, rad)) nearShadowed = true;
                byDistance.push_back({gap, static_cast<std::uint32_t>(t)});
            }
            // Nearest first: what they hide is never shaded.
            std::sort(byDistance.begin(), byDistance.end());
            for (const auto& [gap, t] : byDistance) d.order.push_back(t);
            d.receiveShadows = r->receiveShadows && nearShadowed;
            return d.instances > 0;
        };
        InstancedDraw d;
        if (pick(view, d)) q.instanced.push_back(std::move(d));
        if (q.shadow.enabled && r->castShadows) {
            InstancedDraw caster;
            // Tiles are culled by the light here, but their detail still follows the distance from
            // the eye, so a tile casts its shadow with the same mesh it is drawn with.
            if (pick(light, caster)) q.instancedCasters.push_back(std::move(caster));
        }
    }
    // Particles, trails and lines are filtered by layer and, for particles and lines, by having
    // enough to draw; they are not tested against the frustum.
    for (ParticleSystem* p : Registry<ParticleSystem>::InWorld(world))
        if (Layered(cam, p->gameObject()) && p->particleCount() > 0) q.particles.push_back(p);
    for (TrailRenderer* t : Registry<TrailRenderer>::InWorld(world))
        if (Layered(cam, t->gameObject())) q.trails.push_back(t);
    for (LineRenderer* l : Registry<LineRenderer>::InWorld(world))
        if (Layered(cam, l->gameObject()) && l->positionCount() >= 2) q.lines.push_back(l);
    return q;
}

} // namespace engine
