#pragma once
// Internal to platform/physics: the physics world's records of bodies, colliders, joints and
// vehicles, and its Impl. Each concern's code lives in its own file: shapes (PhysicsShapes.cpp),
// bodies synced in and out (PhysicsBodies.cpp), joints and vehicles (PhysicsJoints.cpp), contact
// pairs and event delivery (PhysicsContacts.cpp), queries (PhysicsQueries.cpp).
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/Bullet.h"
#include "platform/physics/detail/TriggerOverlap.h"

namespace engine {

namespace physics {

using bt::From;
using bt::To;

constexpr float kMaxRayLength = 10000.f;
constexpr float kTinyExtent = 1e-4f;

template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("physics: ") + what + " failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string("physics: ") + what + " failed");
    }
}

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// World pose and scale of a transform in one walk up the hierarchy, computed exactly as Transform does.
inline void WorldPose(const Transform* t, Vector3& p, Quaternion& r, Vector3& s) {
    p = t->localPosition;
    r = t->localRotation;
    s = t->localScale;
    for (const Transform* a = t->parent(); a; a = a->parent()) {
        p = a->localPosition + a->localRotation * Vector3::Scale(a->localScale, p);
        r = a->localRotation * r;
        s = Vector3::Scale(a->localScale, s);
    }
}

inline void WritePose(Transform* t, Vector3 p, Quaternion r) {
    if (!t->parent()) {
        t->localPosition = p;
        t->localRotation = r.normalized();
    } else {
        t->SetPosition(p);
        t->SetRotation(r);
    }
}

inline int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* a = t->parent(); a; a = a->parent()) ++d;
    return d;
}

enum class ProxyKind : int { None = 0, Body = 1, Collider = 2 };

struct BodyRec;
struct ColliderRec;

// Mesh data Bullet reads in place; copied so a later change of the mesh cannot pull it away.
struct MeshData {
    std::vector<float> positions;
    std::vector<int> indices;
    std::vector<Vector2> uv;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderRec {
    // Read for every collider at every step: kept together at the front.
    Collider* col = nullptr;
    GameObject* go = nullptr; // the collider's object and transform, fixed for its life
    Transform* tr = nullptr;
    BodyRec* owner = nullptr;
    int layer = 0;
    bool trigger = false;
    bool hasShape = false;
    bool placing = false; // inside Place: a body created on the way must not place it again
    bool polled = false;  // compared every step (on a body, or a static mesh: its mesh changes unseen)
    bool dirty = false;   // in the world's list of colliders whose settings changed
    bool queued = false;  // in this step's list of colliders to sync
    std::uint8_t linkCount = 0;
    ColliderShape desc;
    // The collider's transform and its parents up to its owner's transform (static: to the root) as
    // last seen; while they are unchanged the shape's pose is too. Deep ones spill into `extraLinks`.
    struct Link {
        const Transform* t;
        Vector3 p;
        Quaternion r;
        Vector3 s;
    };
    static constexpr size_t kInlineLinks = 2;
    std::array<Link, kInlineLinks> inlineLinks{};
    std::vector<Link> extraLinks;
    Vector3 ownerScale{1, 1, 1};
    // Static: the transforms its pose hangs on, each watched for moves (PhysicsWorld::Impl::dependents).
    std::vector<const Transform*> watching;
    const Link& link(size_t i) const { return i < kInlineLinks ? inlineLinks[i] : extraLinks[i - kInlineLinks]; }
    void AddLink(const Link& l) {
        if (linkCount < kInlineLinks)
            inlineLinks[linkCount] = l;
        else
            extraLinks.push_back(l);
        ++linkCount;
    }

    PhysicsWorld::Impl* impl = nullptr;
    Ref<Collider> ref;
    std::uint32_t serial = 0;
    size_t slot = 0;
    int child = -1; // index in the owner's compound
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> mesh;
    MeshPtr meshKeep;
    std::unique_ptr<btCollisionObject> object; // static colliders, triggers and concave meshes on bodies
    Vector3 scale{1, 1, 1};
    std::uint64_t badMeshVersion = 0; // a mesh version already reported as unusable
    // Static: world pose of the shape. On a body: pose relative to the body's object.
    Vector3 pos;
    Quaternion rot;
    std::uint32_t layerBits = 1;
    std::uint32_t collideMask = ~0u;
};

struct JointRec;
struct VehicleRec;

struct BodyRec {
    PhysicsWorld::Impl* impl = nullptr;
    Rigidbody* rb = nullptr;
    Ref<Rigidbody> ref;
    size_t slot = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> solids; // compound children in index order
    std::vector<ColliderRec*> singles;

    // Values applied to Bullet, compared with the component's fields at each step.
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, kinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 com;
    bool massDirty = true;
    bool reinsert = false;

    Vector3 lastPos; // the Transform's pose as last written or read
    Quaternion lastRot;
    Vector3 shadowVel, shadowAngVel;
    // The object's pose before and after the last step, for smoothed drawing. While `drawn` the
    // Transform holds the blend (local values `drawnLocal*`) and `simLocal*` are its own to put back.
    Vector3 prevPos, stepPos, simLocalPos, drawnLocalPos;
    Quaternion prevRot, stepRot, simLocalRot, drawnLocalRot;
    bool drawn = false;
    Vector3 preVel; // velocity before the step, for collision reports
    std::uint32_t layerBits = 0, collideMask = 0;
};

struct JointRec {
    Joint* joint = nullptr;
    Ref<Joint> ref;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRec* a = nullptr;
    BodyRec* b = nullptr;
    Rigidbody* connectedSeen = nullptr;
    bool haveFrames = false;
    btTransform frameA, frameB; // in the object frames of the two bodies (B: world when none)
    bool warned = false;
};

struct VehicleRec;

// Wheel rays: hit solid things that are not the vehicle itself.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(PhysicsWorld::Impl* impl, VehicleRec* v) : impl_(impl), v_(v) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    PhysicsWorld::Impl* impl_;
    VehicleRec* v_;
};

struct VehicleRec {
    RaycastVehicle* vehicle = nullptr;
    BodyRec* chassis = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> bt;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<Collider*> groundHits; // one per wheel ray this step
};

struct PairKey {
    const ColliderRec* a;
    const ColliderRec* b;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        auto x = reinterpret_cast<std::uintptr_t>(k.a), y = reinterpret_cast<std::uintptr_t>(k.b);
        return std::hash<std::uintptr_t>()(x * 31u ^ (y >> 3));
    }
};

struct PairState {
    ColliderRec* a;
    ColliderRec* b;
    bool trigger;
    std::uint64_t seen = 0;
    int hit = -1; // index into this step's hits
};

struct PairHit {
    ColliderRec* a;
    ColliderRec* b;
    bool trigger;
    bool enter;
    bool touching = false;         // triggers need a contact at or below zero distance
    std::vector<ContactPoint> contacts; // seen from a: normals point toward a
    Vector3 impulse;
};

enum class EventType { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

struct Event {
    EventType type;
    Ref<Collider> self, other;
    std::uint32_t selfSerial, otherSerial;
    int collision = -1; // index into the collision reports
};

inline ProxyKind KindOf(const btCollisionObject* o) { return static_cast<ProxyKind>(o->getUserIndex()); }

} // namespace physics

// The records and helpers above are the physics files' own vocabulary.
using namespace physics;

struct PhysicsWorld::Impl {
    // Broadphase rule: pairs need a body on at least one side, layers that collide, and either a
    // trigger or a dynamic body. Bullet's own groups would drop kinematic-against-static.
    struct Filter final : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                    static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    PhysicsWorld* self;
    btDefaultCollisionConfiguration config;
    bt::TriggerAwareDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    Vector3 gravity{0, -9.81f, 0};

    std::array<std::uint32_t, 32> matrix; // bit j of row i: layers i and j collide

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<std::unique_ptr<VehicleRec>> vehicles;
    std::uint32_t nextSerial = 1;
    std::uint64_t stepCount = 0;
    float lastDt = 0.02f;

    std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
    std::vector<PairHit> hits;
    std::vector<Event> events;
    std::vector<Collision> reports;
    std::vector<std::pair<int, BodyRec*>> writeOrder;
    bool delivering = false;

    // Static colliders are synced only when a transform they hang on moved, a setting changed or
    // their object's layer changed; colliders on bodies are looked at every step, static mesh
    // colliders when their mesh (or its version) changed.
    // The layer is a plain field of the object: each collider's object and the layer last seen,
    // by slot, so comparing them reads one small list and the objects.
    struct LayerSeen {
        const GameObject* go;
        int layer;
    };
    std::vector<LayerSeen> layersSeen;
    World* world = nullptr;
    std::unordered_map<const Transform*, std::vector<ColliderRec*>> dependents;
    std::vector<ColliderRec*> polled;
    std::vector<ColliderRec*> dirtyColliders;
    std::vector<Transform*> moved;
    std::vector<ColliderRec*> syncList;
    std::uint64_t staticSyncs = 0;

    explicit Impl(PhysicsWorld* s);
    ~Impl();
    // A component's record, or null while it is not simulated.
    static BodyRec* Rec(const Rigidbody* rb) { return rb ? rb->rec_ : nullptr; }
    static ColliderRec* Rec(const Collider* c) { return c ? c->rec_ : nullptr; }

    bool LayersCollide(int a, int b) const {
        if (a < 0 || a > 31 || b < 0 || b > 31) return true;
        return (matrix[static_cast<size_t>(a)] >> b) & 1u;
    }

    // ------------------------------------------------------------ filtering

    static BodyRec* OwnerOfObject(const btCollisionObject* o) {
        switch (KindOf(o)) {
        case ProxyKind::Body: return static_cast<BodyRec*>(o->getUserPointer());
        case ProxyKind::Collider: return static_cast<ColliderRec*>(o->getUserPointer())->owner;
        default: return nullptr;
        }
    }

    // The layers a proxy is on and meets, and whether it is a trigger: a body's proxy carries its
    // body's layers, a collider's proxy its own.
    struct PairFilter {
        std::uint32_t bits, mask;
        bool trigger;
    };

    static PairFilter PairFilterOf(const btCollisionObject* o, ProxyKind kind, const BodyRec* body) {
        if (kind == ProxyKind::Body) return {body->layerBits, body->collideMask, false};
        auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        return {c->layerBits, c->collideMask, c->trigger};
    }
    bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const;

    // Which collider a contact or ray hit on object `o` belongs to; `index` is Bullet's child index.
    static ColliderRec* ColliderAt(const btCollisionObject* o, int index) {
        switch (KindOf(o)) {
        case ProxyKind::Collider: return static_cast<ColliderRec*>(o->getUserPointer());
        case ProxyKind::Body: {
            auto* b = static_cast<BodyRec*>(o->getUserPointer());
            if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[static_cast<size_t>(index)];
            return b->solids.size() == 1 ? b->solids[0] : nullptr;
        }
        default: return nullptr;
        }
    }

    // ------------------------------------------------------------ shapes
    std::unique_ptr<btCollisionShape> BuildShape(ColliderRec& r, bool needConvex);
    std::unique_ptr<btCollisionShape> BuildMesh(ColliderRec& r, bool convex);

    // ------------------------------------------------------------ placing colliders
    static Rigidbody* FindOwner(const Collider* c);

    static Vector3 LossyScale(const Transform* t) {
        Vector3 s = t->localScale;
        for (const Transform* a = t->parent(); a; a = a->parent()) s = Vector3::Scale(a->localScale, s);
        return s;
    }
    void BuildKey(ColliderRec& r);
    void Watch(ColliderRec& r);
    void Unwatch(ColliderRec& r);
    void SetPolled(ColliderRec& r, bool on);
    void MarkDirty(ColliderRec& r);
    void GatherColliders();

    // Cheap test that nothing the shape's pose depends on has moved or been reparented.
    static bool KeyUnchanged(const ColliderRec& r) {
        const Transform* stop = r.owner ? r.owner->rb->transform() : nullptr;
        const Transform* t = r.tr;
        for (size_t i = 0; i < r.linkCount; ++i) {
            const auto& k = r.link(i);
            if (t != k.t || std::memcmp(&k.p, &t->localPosition.value(), sizeof(Vector3)) != 0 ||
                std::memcmp(&k.r, &t->localRotation.value(), sizeof(Quaternion)) != 0 ||
                std::memcmp(&k.s, &t->localScale.value(), sizeof(Vector3)) != 0)
                return false;
            t = t->parent();
        }
        if (t != stop) return false;
        return !stop || Same(LossyScale(stop), r.ownerScale);
    }
    // Pose of the shape: static colliders in the world, body colliders relative to the body's object.
    void ShapePose(const ColliderRec& r, Vector3& p, Quaternion& q, Vector3& s) const;

    // Body frame in Bullet: the object's pose moved to the centre of mass.
    static btTransform BodyFrame(const BodyRec& b, Vector3 p, Quaternion q) { return To(p + q * b.com, q); }

    static void ObjectFrame(const BodyRec& b, const btTransform& t, Vector3& p, Quaternion& q) {
        q = From(t.getRotation());
        p = From(t.getOrigin()) - q * b.com;
    }
    btTransform ChildTransform(const BodyRec& b, const ColliderRec& r) const { return To(r.pos - b.com, r.rot); }

    btTransform SingleTransform(const ColliderRec& r) const {
        if (!r.owner) return To(r.pos, r.rot);
        const BodyRec& b = *r.owner;
        return b.body->getWorldTransform() * ChildTransform(b, r);
    }

    bool InCompound(const ColliderRec& r) const {
        if (!r.owner || r.trigger) return false;
        if (r.desc.kind == ColliderShape::Kind::Mesh && !r.desc.convex && r.owner->kinematic) return false;
        return true;
    }
    void Place(ColliderRec& r);
    void Unplace(ColliderRec& r);
    void Replace(ColliderRec& r);
    void RefreshBodyLayers(BodyRec& b);

    // ------------------------------------------------------------ bodies
    BodyRec* EnsureBody(Rigidbody* rb);
    void ConfigureMotion(BodyRec& b);
    void UpdateMass(BodyRec& b);
    void ApplyGravity(BodyRec& b);
    void ApplyProperties(BodyRec& b, bool force);
    void SetKinematic(BodyRec& b);
    void Reinsert(btCollisionObject* o);
    void RemoveBody(BodyRec& b);
    void RemoveCollider(ColliderRec& r);
    void Teleport(BodyRec& b, Vector3 p, Quaternion q);
    // Puts the body there for the coming step, keeping its step history: drawn blended into it.
    void Place(BodyRec& b, Vector3 p, Quaternion q);
    // Smoothed drawing: blended poses in for LateUpdate and render, simulated poses back after.
    std::vector<BodyRec*> drawnBodies;
    void Present(float fraction);
    void Unpresent();

    // ------------------------------------------------------------ joints and vehicles
    void DropConstraint(JointRec& j);
    void SyncJoint(JointRec& j, float dt);
    void DropVehicle(VehicleRec& v);
    void SyncVehicle(VehicleRec& v, float dt);
    void ReadVehicle(VehicleRec& v, float dt);

    // ------------------------------------------------------------ the step: sync in and out, contacts, events
    void SyncIn(float dt);
    void SyncShapes();
    void SyncBody(BodyRec& b, float);
    void SyncCollider(ColliderRec& r);
    void SyncOut(float dt);
    static void AddContact(PairHit& h, const btManifoldPoint& pt, bool aIsBody0);
    void CollectContacts();
    // This step's record for a pair, or null when the pair raises no events.
    PairHit* PairFor(ColliderRec* c0, ColliderRec* c1);
    Collision MakeReport(const PairHit& h, bool fromA);
    void Queue(EventType t, ColliderRec* self, ColliderRec* other, int report);
    void BuildEvents();

    static bool Live(const Ref<Collider>& ref, std::uint32_t serial) {
        Collider* c = ref.get();
        ColliderRec* r = c ? Rec(c) : nullptr;
        return r && r->serial == serial;
    }
    static void SendTo(GameObject* go, const Event& e, const Collision* report);
    void Deliver();
    void Step(float dt);

    // ------------------------------------------------------------ queries

    bool ObjectMayHit(const btCollisionObject* o, int mask, bool triggers) const {
        switch (KindOf(o)) {
        case ProxyKind::Body: return (static_cast<const BodyRec*>(o->getUserPointer())->layerBits & static_cast<std::uint32_t>(mask)) != 0;
        case ProxyKind::Collider: return ColliderMayHit(static_cast<const ColliderRec*>(o->getUserPointer()), mask, triggers);
        default: return false;
        }
    }

    static bool ColliderMayHit(const ColliderRec* r, int mask, bool triggers) {
        return r && (r->layerBits & static_cast<std::uint32_t>(mask)) && (triggers || !r->trigger);
    }
    void FillHit(RaycastHit& out, ColliderRec* r, const btVector3& from, const btVector3& to, float fraction,
                 const btVector3& normal, int triangle) const;

    struct RayCollector final : btCollisionWorld::RayResultCallback {
        const Impl* impl;
        int mask;
        bool triggers;
        bool all;
        btVector3 from, to;
        struct Raw {
            ColliderRec* rec;
            float fraction;
            btVector3 normal;
            int triangle;
        };
        std::vector<Raw> found;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            bool isBody = KindOf(r.m_collisionObject) == ProxyKind::Body;
            ColliderRec* rec = ColliderAt(r.m_collisionObject, isBody ? index : -1);
            if (!ColliderMayHit(rec, mask, triggers)) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            Raw raw{rec, r.m_hitFraction, n, isBody ? -1 : index};
            m_collisionObject = r.m_collisionObject;
            if (all) {
                found.push_back(raw);
                return m_closestHitFraction;
            }
            if (found.empty() || r.m_hitFraction < found[0].fraction) found.assign(1, raw);
            m_closestHitFraction = found[0].fraction;
            return m_closestHitFraction;
        }
    };
    bool PrepareRay(Vector3 origin, Vector3 direction, float maxDistance, btVector3& from, btVector3& to) const;
    // Fills `cb` for a ray query and casts it; false (and nothing cast) for a ray that cannot hit.
    bool CastRay(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction query,
                 bool all, RayCollector& cb);

    static bool HitTriggers(QueryTriggerInteraction q) {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    }
};

} // namespace engine
