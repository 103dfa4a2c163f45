#pragma once
// Scene queries and physics settings as game code reads them. Bullet stays behind these types.
#include <cmath>
#include <span>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ProcessState.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    // Only on mesh colliders: the uv at the hit, the triangle and the weights of its corners.
    Vector2 textureCoord;
    Vector3 barycentricCoordinate;
    int triangleIndex = -1;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

// One ray of a fan cast from a shared origin: the direction and length go in, the hit comes out.
struct FanRay {
    Vector3 direction;
    float maxDistance = INFINITY;
    bool hit = false;
    RaycastHit result;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal; // points from the other collider toward this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision event tells the receiving side about the other side. Pointers are valid during
// the call only.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vector3 relativeVelocity; // the other side's velocity minus this side's, before the step
    Vector3 impulse;
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    ContactPoint GetContact(int i) const {
        return i >= 0 && i < contactCount() ? contacts[static_cast<size_t>(i)] : ContactPoint{};
    }
};

// World-space axis-aligned box.
struct Bounds {
    Vector3 center;
    Vector3 size;
    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - extents(); }
    Vector3 max() const { return center + extents(); }
    bool Contains(Vector3 p) const {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
};

// Queries and settings of the current world's physics.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    // Process-wide, read by every world at each step.
    static inline Vector3 gravity{0.f, -9.81f, 0.f};
    // What QueryTriggerInteraction::UseGlobal means.
    static inline bool queriesHitTriggers = true;
    static void ResetStatics();
    static inline const bool registered_ = ProcessState::Register("Physics", &Physics::ResetStatics);

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Rays from one origin, each answered as Raycast would answer it, over one walk of the
    // broadphase round them all: a few short rays from one place cost little more than one.
    static void RaycastFan(Vector3 origin, std::span<FanRay> rays, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Queries see colliders as of the last fixed step; this brings moved Transforms, changed shapes
    // and kinematic bodies up to date now.
    static void SyncTransforms();

    // The layer collision matrix of the current world (scene data; all pairs collide by default).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

} // namespace engine
