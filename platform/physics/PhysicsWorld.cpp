#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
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
#include "platform/physics/RaycastVehicle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/Bullet.h"
#include "platform/physics/detail/TriggerOverlap.h"

namespace engine {

// Private state of the components, reached from here only.
struct PhysicsAccess {
    template <class T>
    static PhysicsWorld*& WorldOf(T* x) { return x->world_; }
    static void*& Rec(Rigidbody* r) { return r->rec_; }
    static void*& Rec(Collider* c) { return c->rec_; }
    static void*& Rec(Joint* j) { return j->rec_; }
    static void*& Rec(RaycastVehicle* v) { return v->rec_; }
    static void* Rec(const Rigidbody* r) { return r->rec_; }
    static void* Rec(const Collider* c) { return c->rec_; }
    static void* Rec(const Joint* j) { return j->rec_; }
    static Rigidbody::Pending& Pending(Rigidbody* r) { return r->pending_; }
    static bool& Connected(Joint* j) { return j->connectedNow_; }
    static bool& ReconnectFlag(Joint* j) { return j->reconnect_; }
    static int JointKind(const Joint* j) { return static_cast<int>(j->kind()); }
    static std::vector<RaycastVehicle::Wheel>& Wheels(RaycastVehicle* v) { return v->wheels_; }
    static bool& WheelsChanged(RaycastVehicle* v) { return v->wheelsChanged_; }
};

namespace {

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

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// World pose and scale of a transform in one walk up the hierarchy, computed exactly as Transform does.
void WorldPose(const Transform* t, Vector3& p, Quaternion& r, Vector3& s) {
    p = t->localPosition;
    r = t->localRotation;
    s = t->localScale;
    for (const Transform* a = t->parent(); a; a = a->parent()) {
        p = a->localPosition + a->localRotation * Vector3::Scale(a->localScale, p);
        r = a->localRotation * r;
        s = Vector3::Scale(a->localScale, s);
    }
}

void WritePose(Transform* t, Vector3 p, Quaternion r) {
    if (!t->parent()) {
        t->localPosition = p;
        t->localRotation = r.normalized();
    } else {
        t->SetPosition(p);
        t->SetRotation(r);
    }
}

int Depth(const Transform* t) {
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

ProxyKind KindOf(const btCollisionObject* o) { return static_cast<ProxyKind>(o->getUserIndex()); }

bool CompoundChildFilter(const btCollisionShape* a, const btCollisionShape* b);

// Bullet keeps these callbacks in process globals; they are the same for every world, so set them once.
void InstallBulletCallbacks() {
    static const bool installed = [] {
        gCompoundChildShapePairCallback = &CompoundChildFilter;
        gCompoundCompoundChildShapePairCallback = &CompoundChildFilter;
        return true;
    }();
    (void)installed;
}

} // namespace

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

    explicit Impl(PhysicsWorld* s) : self(s) {
        matrix.fill(~0u);
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dyn.setForceUpdateAllAabbs(false);
        gravity = Physics::gravity;
        dyn.setGravity(To(gravity));
        InstallBulletCallbacks();
    }

    ~Impl() {
        for (auto& v : vehicles) DropVehicle(*v);
        for (auto& j : joints) DropConstraint(*j);
        for (auto& c : colliders) {
            Unplace(*c);
            if (c->ref) PhysicsAccess::Rec(c->col) = nullptr, PhysicsAccess::WorldOf(c->col) = nullptr;
        }
        for (auto& b : bodies) {
            if (b->body) dyn.removeRigidBody(b->body.get());
            if (b->ref) PhysicsAccess::Rec(b->rb) = nullptr, PhysicsAccess::WorldOf(b->rb) = nullptr;
        }
        for (auto& j : joints)
            if (j->ref) PhysicsAccess::Rec(j->joint) = nullptr, PhysicsAccess::WorldOf(j->joint) = nullptr;
        for (auto& v : vehicles) PhysicsAccess::Rec(v->vehicle) = nullptr, PhysicsAccess::WorldOf(v->vehicle) = nullptr;
    }

    static BodyRec* Rec(const Rigidbody* rb) { return rb ? static_cast<BodyRec*>(PhysicsAccess::Rec(rb)) : nullptr; }
    static ColliderRec* Rec(const Collider* c) { return c ? static_cast<ColliderRec*>(PhysicsAccess::Rec(c)) : nullptr; }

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

    bool ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
        ProxyKind k0 = KindOf(o0), k1 = KindOf(o1);
        if (k0 == ProxyKind::None || k1 == ProxyKind::None) return true;
        BodyRec* b0 = OwnerOfObject(o0);
        BodyRec* b1 = OwnerOfObject(o1);
        if (!b0 && !b1) return false; // two static colliders never meet
        if (b0 == b1) return false;   // parts of one body
        PairFilter f0 = PairFilterOf(o0, k0, b0), f1 = PairFilterOf(o1, k1, b1);
        if (!(f0.mask & f1.bits) || !(f1.mask & f0.bits)) return false;
        if (f0.trigger || f1.trigger) return true;
        bool dyn0 = b0 && !b0->kinematic, dyn1 = b1 && !b1->kinematic;
        return dyn0 || dyn1;
    }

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

    std::unique_ptr<btCollisionShape> BuildShape(ColliderRec& r, bool needConvex) {
        const ColliderShape& d = r.desc;
        Vector3 s = Abs(r.scale);
        auto bad = [&](const std::string& why) -> std::unique_ptr<btCollisionShape> {
            Debug::LogError("physics: collider on '" + r.col->gameObject()->name + "' " + why);
            return nullptr;
        };
        if (!Finite(s) || !Finite(d.center)) return bad("has a non-finite scale or center");
        switch (d.kind) {
        case ColliderShape::Kind::Box: {
            if (!Finite(d.size)) return bad("has a non-finite size");
            Vector3 h = Vector3::Max(Abs(Vector3::Scale(d.size, s)) * 0.5f, Vector3{kTinyExtent, kTinyExtent, kTinyExtent});
            return std::make_unique<btBoxShape>(To(h));
        }
        case ColliderShape::Kind::Sphere: {
            if (!std::isfinite(d.radius)) return bad("has a non-finite radius");
            float r0 = std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), kTinyExtent);
            return std::make_unique<btSphereShape>(r0);
        }
        case ColliderShape::Kind::Capsule: {
            if (!std::isfinite(d.radius) || !std::isfinite(d.height)) return bad("has a non-finite radius or height");
            int axis = std::clamp(d.direction, 0, 2);
            float along = s[axis];
            float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
            float radius = std::max(std::fabs(d.radius) * across, kTinyExtent);
            float cylinder = std::max(std::fabs(d.height) * along - 2.f * radius, 0.f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
        case ColliderShape::Kind::Mesh: return BuildMesh(r, needConvex || d.convex);
        }
        return nullptr;
    }

    std::unique_ptr<btCollisionShape> BuildMesh(ColliderRec& r, bool convex) {
        auto* mc = r.col;
        const Mesh* m = r.desc.mesh;
        auto fail = [&](const std::string& why) -> std::unique_ptr<btCollisionShape> {
            if (r.badMeshVersion != r.desc.meshVersion + 1) {
                r.badMeshVersion = r.desc.meshVersion + 1;
                Debug::LogError("physics: mesh collider on '" + mc->gameObject()->name + "' " + why);
            }
            return nullptr;
        };
        if (!m) return fail("has no mesh");
        if (m->vertices.empty() || m->triangles.empty()) return fail("has an empty mesh");
        if (m->triangles.size() % 3 != 0) return fail("has a triangle list whose length is not a multiple of 3");
        for (auto i : m->triangles)
            if (i >= m->vertices.size()) return fail("has a triangle index past the vertex list");
        for (const auto& v : m->vertices)
            if (!Finite(v)) return fail("has a non-finite vertex");
        if (auto* owner = dynamic_cast<MeshCollider*>(mc)) r.meshKeep = owner->sharedMesh; // keeps the address unique
        auto data = std::make_unique<MeshData>();
        data->positions.reserve(m->vertices.size() * 3);
        for (const auto& v : m->vertices) {
            data->positions.push_back(v.x);
            data->positions.push_back(v.y);
            data->positions.push_back(v.z);
        }
        data->indices.assign(m->triangles.begin(), m->triangles.end());
        if (m->uv.size() == m->vertices.size()) data->uv = m->uv;
        Vector3 s = Abs(r.scale);
        std::unique_ptr<btCollisionShape> shape;
        if (convex) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (size_t i = 0; i + 2 < data->positions.size(); i += 3)
                hull->addPoint(btVector3(data->positions[i], data->positions[i + 1], data->positions[i + 2]), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.005f);
            hull->setLocalScaling(To(s));
            shape = std::move(hull);
        } else {
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(m->vertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->positions.data());
            part.m_vertexStride = 3 * sizeof(float);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            data->array = std::make_unique<btTriangleIndexVertexArray>();
            data->array->addIndexedMesh(part, PHY_INTEGER);
            auto tri = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
            tri->setLocalScaling(To(s));
            tri->setMargin(0.01f);
            shape = std::move(tri);
        }
        r.mesh = std::move(data);
        return shape;
    }

    // ------------------------------------------------------------ placing colliders

    static Rigidbody* FindOwner(const Collider* c) {
        for (Transform* t = c->transform(); t; t = t->parent())
            if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
        return nullptr;
    }

    static Vector3 LossyScale(const Transform* t) {
        Vector3 s = t->localScale;
        for (const Transform* a = t->parent(); a; a = a->parent()) s = Vector3::Scale(a->localScale, s);
        return s;
    }

    static void BuildKey(ColliderRec& r) {
        r.linkCount = 0;
        r.extraLinks.clear();
        const Transform* stop = r.owner ? r.owner->rb->transform() : nullptr;
        for (const Transform* t = r.tr; t && t != stop; t = t->parent())
            r.AddLink({t, t->localPosition, t->localRotation, t->localScale});
        if (stop) r.ownerScale = LossyScale(stop);
    }

    // Cheap test that nothing the shape's pose depends on has moved or been reparented.
    static bool KeyUnchanged(const ColliderRec& r) {
        const Transform* stop = r.owner ? r.owner->rb->transform() : nullptr;
        const Transform* t = r.tr;
        for (size_t i = 0; i < r.linkCount; ++i) {
            const auto& k = r.link(i);
            if (t != k.t || std::memcmp(&k.p, &t->localPosition, sizeof(Vector3)) != 0 ||
                std::memcmp(&k.r, &t->localRotation, sizeof(Quaternion)) != 0 ||
                std::memcmp(&k.s, &t->localScale, sizeof(Vector3)) != 0)
                return false;
            t = t->parent();
        }
        if (t != stop) return false;
        return !stop || Same(LossyScale(stop), r.ownerScale);
    }

    // Pose of the shape: static colliders in the world, body colliders relative to the body's object.
    void ShapePose(const ColliderRec& r, Vector3& p, Quaternion& q, Vector3& s) const {
        const Transform* t = r.col->transform();
        if (r.owner && r.owner->rb->transform() == t) {
            s = t->localScale;
            for (const Transform* a = t->parent(); a; a = a->parent()) s = Vector3::Scale(a->localScale, s);
            p = Vector3::Scale(r.desc.center, s);
            q = Quaternion::identity();
            return;
        }
        WorldPose(t, p, q, s);
        p = p + q * Vector3::Scale(r.desc.center, s);
        if (r.owner) {
            Vector3 bp, bs;
            Quaternion bq;
            WorldPose(r.owner->rb->transform(), bp, bq, bs);
            Quaternion inv = Quaternion::Inverse(bq);
            p = inv * (p - bp);
            q = (inv * q).normalized();
        }
    }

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

    void Place(ColliderRec& r) {
        Collider* c = r.col;
        Rigidbody* ownerRb = FindOwner(c);
        r.placing = true;
        r.owner = ownerRb ? EnsureBody(ownerRb) : nullptr;
        r.placing = false;
        BuildKey(r);
        r.layer = std::clamp(c->gameObject()->layer, 0, 31);
        r.layerBits = 1u << r.layer;
        r.collideMask = matrix[static_cast<size_t>(r.layer)];
        r.trigger = c->isTrigger;
        r.desc = c->Describe();
        ShapePose(r, r.pos, r.rot, r.scale);
        bool compound = InCompound(r);
        bool needConvex = compound && r.desc.kind == ColliderShape::Kind::Mesh && !r.desc.convex;
        if (needConvex && r.badMeshVersion != r.desc.meshVersion + 1)
            Debug::LogWarning("physics: a concave mesh collider on dynamic body '" + r.owner->rb->gameObject()->name +
                              "' uses its convex hull");
        r.shape = BuildShape(r, needConvex);
        r.hasShape = r.shape != nullptr;
        if (!r.hasShape) return;
        r.shape->setUserPointer(&r);
        if (compound) {
            BodyRec& b = *r.owner;
            b.compound->addChildShape(ChildTransform(b, r), r.shape.get());
            r.child = static_cast<int>(b.solids.size());
            b.solids.push_back(&r);
            b.massDirty = true;
            RefreshBodyLayers(b);
            dyn.updateSingleAabb(b.body.get());
            return;
        }
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(r.shape.get());
        obj->setUserPointer(&r);
        obj->setUserIndex(static_cast<int>(ProxyKind::Collider));
        int flags = r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (r.owner) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            obj->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            obj->setActivationState(ISLAND_SLEEPING);
        }
        obj->setCollisionFlags(flags);
        r.object = std::move(obj);
        r.object->setWorldTransform(SingleTransform(r));
        dyn.addCollisionObject(r.object.get());
        if (r.owner) r.owner->singles.push_back(&r);
    }

    void Unplace(ColliderRec& r) {
        if (r.child >= 0 && r.owner) {
            BodyRec& b = *r.owner;
            int i = r.child;
            b.compound->removeChildShapeByIndex(i);
            b.compound->recalculateLocalAabb();
            int last = static_cast<int>(b.solids.size()) - 1;
            if (i != last) {
                b.solids[static_cast<size_t>(i)] = b.solids[static_cast<size_t>(last)];
                b.solids[static_cast<size_t>(i)]->child = i;
            }
            b.solids.pop_back();
            b.massDirty = true;
            RefreshBodyLayers(b);
            if (b.body) dyn.updateSingleAabb(b.body.get());
        } else if (r.object) {
            dyn.removeCollisionObject(r.object.get());
            r.object.reset();
            if (r.owner) {
                auto& s = r.owner->singles;
                s.erase(std::remove(s.begin(), s.end(), &r), s.end());
            }
        }
        r.child = -1;
        r.owner = nullptr;
        r.shape.reset();
        r.mesh.reset();
        r.hasShape = false;
    }

    void Replace(ColliderRec& r) {
        Unplace(r);
        if (r.col->isActiveAndEnabled()) Place(r);
    }

    void RefreshBodyLayers(BodyRec& b) {
        std::uint32_t bits = 0, mask = 0;
        for (ColliderRec* c : b.solids) {
            bits |= c->layerBits;
            mask |= c->collideMask;
        }
        if (bits != b.layerBits || mask != b.collideMask) {
            // Grown layers need the broadphase to look at existing overlaps again.
            if ((bits & ~b.layerBits) || (mask & ~b.collideMask)) b.reinsert = true;
            b.layerBits = bits;
            b.collideMask = mask;
        }
    }

    // ------------------------------------------------------------ bodies

    BodyRec* EnsureBody(Rigidbody* rb) {
        if (BodyRec* b = Rec(rb)) return b;
        auto rec = std::make_unique<BodyRec>();
        BodyRec& b = *rec;
        b.impl = this;
        b.rb = rb;
        b.ref = rb;
        b.slot = bodies.size();
        b.com = rb->centerOfMass;
        b.kinematic = rb->isKinematic;
        b.compound = std::make_unique<btCompoundShape>(true);
        Vector3 p, s;
        Quaternion q;
        WorldPose(rb->transform(), p, q, s);
        btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, b.compound.get(), btVector3(1, 1, 1));
        ci.m_startWorldTransform = BodyFrame(b, p, q);
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(static_cast<int>(ProxyKind::Body));
        b.body->setSleepingThresholds(0.05f, 0.05f);
        b.lastPos = p;
        b.lastRot = q;
        b.body->setLinearVelocity(To(rb->velocity));
        b.body->setAngularVelocity(To(rb->angularVelocity));
        b.shadowVel = rb->velocity;
        b.shadowAngVel = rb->angularVelocity;
        PhysicsAccess::Rec(rb) = &b;
        bodies.push_back(std::move(rec));
        ConfigureMotion(b);
        ApplyProperties(b, true);
        dyn.addRigidBody(b.body.get());
        // Colliders below that belonged elsewhere (a parent's body, or none) now belong here.
        for (Collider* c : rb->GetComponentsInChildren<Collider>(false))
            if (ColliderRec* cr = Rec(c); cr && !cr->placing && cr->owner != &b && FindOwner(c) == rb) Replace(*cr);
        return &b;
    }

    void ConfigureMotion(BodyRec& b) {
        btRigidBody* body = b.body.get();
        int flags = body->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kinematic) {
            body->setMassProps(0.f, btVector3(0, 0, 0));
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setInterpolationWorldTransform(body->getWorldTransform());
        } else {
            body->setCollisionFlags(flags);
            b.massDirty = true;
            UpdateMass(b);
            body->forceActivationState(ACTIVE_TAG);
            body->activate(true);
        }
        body->updateInertiaTensor();
    }

    void UpdateMass(BodyRec& b) {
        b.massDirty = false;
        if (b.kinematic) return;
        float m = b.rb->mass;
        if (!std::isfinite(m)) m = 1.f;
        m = std::max(m, 1e-4f);
        b.mass = b.rb->mass;
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * m); // a solid ball of radius 0.5
        b.body->setMassProps(m, inertia);
        b.body->updateInertiaTensor();
        ApplyGravity(b);
    }

    void ApplyGravity(BodyRec& b) {
        btRigidBody* body = b.body.get();
        int f = body->getFlags();
        if (b.useGravity) {
            body->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(To(gravity));
        } else {
            body->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyProperties(BodyRec& b, bool force) {
        Rigidbody* rb = b.rb;
        btRigidBody* body = b.body.get();
        if (rb->isKinematic != b.kinematic) {
            b.kinematic = rb->isKinematic;
            SetKinematic(b);
        }
        if (force || !Same(rb->centerOfMass, b.com)) {
            Vector3 p;
            Quaternion q;
            ObjectFrame(b, body->getWorldTransform(), p, q);
            b.com = Finite(rb->centerOfMass) ? rb->centerOfMass : Vector3{};
            btTransform t = BodyFrame(b, p, q);
            body->setWorldTransform(t);
            body->setInterpolationWorldTransform(t);
            for (ColliderRec* c : b.solids) b.compound->updateChildTransform(c->child, ChildTransform(b, *c), false);
            b.compound->recalculateLocalAabb();
            b.massDirty = true;
        }
        if (force || b.mass != rb->mass || b.massDirty) UpdateMass(b);
        if (force || b.drag != rb->drag || b.angularDrag != rb->angularDrag) {
            b.drag = rb->drag;
            b.angularDrag = rb->angularDrag;
            auto damping = [](float d) {
                return std::isfinite(d) && d > 0.f ? std::min(1.f - std::exp(-d), 0.999f) : 0.f;
            };
            body->setDamping(damping(b.drag), damping(b.angularDrag));
        }
        if (force || b.useGravity != rb->useGravity) {
            b.useGravity = rb->useGravity;
            ApplyGravity(b);
        }
        if (force || b.constraints != rb->constraints) {
            b.constraints = rb->constraints;
            auto axis = [&](RigidbodyConstraints flag) { return HasFlag(b.constraints, flag) ? 0.f : 1.f; };
            body->setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                            axis(RigidbodyConstraints::FreezePositionY),
                                            axis(RigidbodyConstraints::FreezePositionZ)));
            body->setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                             axis(RigidbodyConstraints::FreezeRotationY),
                                             axis(RigidbodyConstraints::FreezeRotationZ)));
        }
    }

    void SetKinematic(BodyRec& b) {
        for (auto& v : vehicles)
            if (v->chassis == &b) DropVehicle(*v);
        ConfigureMotion(b);
        if (!b.kinematic) {
            b.body->setLinearVelocity(To(b.rb->velocity));
            b.body->setAngularVelocity(To(b.rb->angularVelocity));
        }
        // Concave meshes change between compound child and own object; pairs are filtered anew.
        std::vector<ColliderRec*> all(b.solids);
        all.insert(all.end(), b.singles.begin(), b.singles.end());
        for (ColliderRec* c : all)
            if (c->desc.kind == ColliderShape::Kind::Mesh && !c->desc.convex) Replace(*c);
        for (ColliderRec* c : b.singles) Reinsert(c->object.get());
        b.reinsert = true;
    }

    void Reinsert(btCollisionObject* o) {
        if (!o) return;
        if (auto* body = btRigidBody::upcast(o)) {
            int state = body->getActivationState();
            dyn.removeRigidBody(body);
            dyn.addRigidBody(body);
            body->forceActivationState(state);
            if (BodyRec* b = static_cast<BodyRec*>(body->getUserPointer())) ApplyGravity(*b);
        } else {
            int state = o->getActivationState();
            dyn.removeCollisionObject(o);
            dyn.addCollisionObject(o);
            o->forceActivationState(state);
        }
    }

    void RemoveBody(BodyRec& b) {
        for (auto& v : vehicles)
            if (v->chassis == &b) DropVehicle(*v);
        for (auto& j : joints)
            if (j->a == &b || j->b == &b) DropConstraint(*j);
        std::vector<ColliderRec*> own(b.solids);
        own.insert(own.end(), b.singles.begin(), b.singles.end());
        for (ColliderRec* c : own) Unplace(*c);
        dyn.removeRigidBody(b.body.get());
        if (b.ref) PhysicsAccess::Rec(b.rb) = nullptr;
        size_t slot = b.slot;
        bodies[slot] = std::move(bodies.back());
        bodies[slot]->slot = slot;
        bodies.pop_back(); // b is gone from here on
        // Its colliders go to the next body up, or become static; inactive ones wait for their own removal.
        for (ColliderRec* c : own)
            if (c->ref && c->col->isActiveAndEnabled()) Place(*c);
    }

    void RemoveCollider(ColliderRec& r) {
        Unplace(r);
        // Its overlaps end here, without exit events.
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->second.a == &r || it->second.b == &r)
                it = pairs.erase(it);
            else
                ++it;
        }
        for (auto& h : hits)
            if (h.a == &r || h.b == &r) h.touching = false;
        if (r.ref) PhysicsAccess::Rec(r.col) = nullptr;
        size_t slot = r.slot;
        colliders[slot] = std::move(colliders.back());
        colliders[slot]->slot = slot;
        colliders.pop_back();
    }

    void Teleport(BodyRec& b, Vector3 p, Quaternion q) {
        btTransform t = BodyFrame(b, p, q.normalized());
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        if (!b.kinematic) b.body->activate(true);
        dyn.updateSingleAabb(b.body.get());
        for (ColliderRec* c : b.singles) {
            c->object->setWorldTransform(SingleTransform(*c));
            dyn.updateSingleAabb(c->object.get());
        }
    }

    // ------------------------------------------------------------ joints and vehicles

    void DropConstraint(JointRec& j) {
        if (j.constraint) {
            dyn.removeConstraint(j.constraint.get());
            j.constraint.reset();
        }
        j.a = j.b = nullptr;
        if (Joint* joint = j.ref.get()) PhysicsAccess::Connected(joint) = false;
    }

    void SyncJoint(JointRec& j, float dt) {
        Joint* joint = j.ref.get();
        if (!joint) return;
        Rigidbody* rbA = joint->GetComponent<Rigidbody>();
        Rigidbody* rbB = joint->connectedBody.get();
        BodyRec* a = Rec(rbA);
        BodyRec* b = Rec(rbB);
        bool& reconnect = PhysicsAccess::ReconnectFlag(joint);
        bool changed = rbB != j.connectedSeen || reconnect;
        if (j.constraint && (a != j.a || b != j.b || changed)) DropConstraint(j);
        if (!rbA) {
            if (!j.warned) Debug::LogError("physics: joint on '" + joint->gameObject()->name + "' has no Rigidbody");
            j.warned = true;
            return;
        }
        if (j.constraint || !a || (rbB && !b) || a == b) return;
        if (!j.haveFrames || changed) {
            Vector3 pa, sa, pb, sb;
            Quaternion qa, qb;
            WorldPose(rbA->transform(), pa, qa, sa);
            btTransform worldA = To(pa, qa);
            btTransform local = btTransform::getIdentity();
            if (PhysicsAccess::JointKind(joint) == 1) {
                auto* h = static_cast<HingeJoint*>(joint);
                btVector3 axis = To(h->axis.normalized());
                if (axis.length2() < 1e-8f) axis = btVector3(1, 0, 0);
                btVector3 p, q;
                btPlaneSpace1(axis, p, q);
                local.setBasis(btMatrix3x3(p.x(), q.x(), axis.x(), p.y(), q.y(), axis.y(), p.z(), q.z(), axis.z()));
                local.setOrigin(To(Vector3::Scale(h->anchor, sa)));
            }
            j.frameA = local;
            btTransform worldB = btTransform::getIdentity();
            if (rbB) {
                WorldPose(rbB->transform(), pb, qb, sb);
                worldB = To(pb, qb);
            }
            j.frameB = worldB.inverse() * worldA * local;
            j.haveFrames = true;
        }
        j.connectedSeen = rbB;
        reconnect = false;
        btTransform fa = btTransform(btQuaternion::getIdentity(), To(-a->com)) * j.frameA;
        btTransform fb = b ? btTransform(btQuaternion::getIdentity(), To(-b->com)) * j.frameB : j.frameB;
        btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
        if (PhysicsAccess::JointKind(joint) == 1) {
            auto* h = static_cast<HingeJoint*>(joint);
            auto hinge = std::make_unique<btHingeConstraint>(*a->body, bodyB, fa, fb, false);
            if (h->useLimits)
                hinge->setLimit(h->limits.min * Mathf::Deg2Rad, h->limits.max * Mathf::Deg2Rad);
            j.constraint = std::move(hinge);
        } else {
            j.constraint = std::make_unique<btFixedConstraint>(*a->body, bodyB, fa, fb);
        }
        if (std::isfinite(joint->breakForce)) j.constraint->setBreakingImpulseThreshold(std::max(joint->breakForce, 0.f) * dt);
        dyn.addConstraint(j.constraint.get(), !joint->enableCollision);
        a->body->activate(true);
        if (b) b->body->activate(true);
        j.a = a;
        j.b = b;
        PhysicsAccess::Connected(joint) = true;
    }

    void DropVehicle(VehicleRec& v) {
        v.bt.reset();
        v.chassis = nullptr;
    }

    void SyncVehicle(VehicleRec& v, float dt) {
        RaycastVehicle* rv = v.vehicle;
        BodyRec* chassis = Rec(rv->chassis());
        if (chassis && chassis->kinematic) chassis = nullptr; // a parked, kinematic chassis has no wheels
        bool& changed = PhysicsAccess::WheelsChanged(rv);
        if (v.bt && (v.chassis != chassis || changed)) DropVehicle(v);
        auto& wheels = PhysicsAccess::Wheels(rv);
        if (!chassis) return;
        if (!v.bt) {
            v.chassis = chassis;
            v.bt = std::make_unique<btRaycastVehicle>(v.tuning, chassis->body.get(), v.raycaster.get());
            v.bt->setCoordinateSystem(0, 1, 2);
            for (auto& w : wheels)
                v.bt->addWheel(To(w.settings.connectionPoint - chassis->com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               w.settings.suspensionRestLength, w.settings.radius, v.tuning, false);
            changed = false;
        }
        bool driven = false;
        for (int i = 0; i < static_cast<int>(wheels.size()); ++i) {
            auto& w = wheels[static_cast<size_t>(i)];
            btWheelInfo& info = v.bt->getWheelInfo(i);
            const WheelSettings& s = w.settings;
            info.m_chassisConnectionPointCS = To(s.connectionPoint - chassis->com);
            info.m_wheelsRadius = std::max(s.radius, 0.01f);
            info.m_suspensionRestLength1 = std::max(s.suspensionRestLength, 0.f);
            info.m_maxSuspensionTravelCm = std::max(s.maxSuspensionTravel, 0.f) * 100.f;
            info.m_suspensionStiffness = s.suspensionStiffness;
            info.m_wheelsDampingCompression = s.dampingCompression;
            info.m_wheelsDampingRelaxation = s.dampingRelaxation;
            info.m_frictionSlip = s.frictionSlip;
            info.m_rollInfluence = s.rollInfluence;
            info.m_maxSuspensionForce = 1e9f;
            v.bt->applyEngineForce(std::isfinite(w.engineForce) ? w.engineForce : 0.f, i);
            v.bt->setBrake(std::isfinite(w.brake) ? std::max(w.brake, 0.f) * dt : 0.f, i);
            v.bt->setSteeringValue(std::isfinite(w.steering) ? w.steering * Mathf::Deg2Rad : 0.f, i);
            driven |= w.engineForce != 0.f || w.steering != 0.f;
        }
        if (driven) chassis->body->activate(true);
        // Wheels push before the step, as gravity pulls in it: a vehicle at rest reads a still
        // velocity afterwards instead of the pending suspension impulse.
        v.groundHits.clear();
        v.bt->updateVehicle(dt);
    }

    void ReadVehicle(VehicleRec& v, float dt) {
        if (!v.bt) return;
        auto& wheels = PhysicsAccess::Wheels(v.vehicle);
        for (int i = 0; i < static_cast<int>(wheels.size()) && i < v.bt->getNumWheels(); ++i) {
            const btWheelInfo& info = v.bt->getWheelInfo(i);
            WheelState& st = wheels[static_cast<size_t>(i)].state;
            st.simulated = true;
            st.grounded = info.m_raycastInfo.m_isInContact;
            st.contactPoint = From(info.m_raycastInfo.m_contactPointWS);
            st.contactNormal = From(info.m_raycastInfo.m_contactNormalWS);
            st.groundCollider = st.grounded && i < static_cast<int>(v.groundHits.size()) ? v.groundHits[static_cast<size_t>(i)] : nullptr;
            st.suspensionLength = info.m_raycastInfo.m_suspensionLength;
            // Placing the wheel clears Bullet's contact flag, so it comes after reading it.
            bool contact = info.m_raycastInfo.m_isInContact;
            v.bt->updateWheelTransform(i, false);
            v.bt->getWheelInfo(i).m_raycastInfo.m_isInContact = contact;
            st.position = From(info.m_worldTransform.getOrigin());
            st.rotation = From(info.m_worldTransform.getRotation()).normalized();
            st.spinDegrees = Mathf::Repeat(info.m_rotation * Mathf::Rad2Deg, 360.f);
            st.angularVelocity = dt > 0.f ? info.m_deltaRotation / dt : 0.f;
        }
    }

    // ------------------------------------------------------------ the step

    void SyncIn(float dt) {
        if (!Same(Physics::gravity, gravity) && Finite(Physics::gravity)) {
            gravity = Physics::gravity;
            dyn.setGravity(To(gravity));
            for (auto& b : bodies) ApplyGravity(*b);
        }
        // Objects that went inactive without telling us (a disabled component on a deactivated object).
        for (size_t i = 0; i < bodies.size();) {
            Rigidbody* rb = bodies[i]->ref.get();
            if (!rb || !rb->gameObject()->activeInHierarchy()) {
                RemoveBody(*bodies[i]);
                continue;
            }
            ++i;
        }
        for (size_t i = 0; i < bodies.size(); ++i) SyncBody(*bodies[i], dt);
        // Hundreds of mostly unchanged colliders: fetch the objects a few ahead so the checks do
        // not wait on memory one by one.
        const size_t n = colliders.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + 4 < n) {
                const ColliderRec* ahead = colliders[i + 4].get();
                for (const void* p : {static_cast<const void*>(ahead->col), static_cast<const void*>(ahead->go),
                                      static_cast<const void*>(ahead->tr)}) {
                    __builtin_prefetch(p);
                    __builtin_prefetch(static_cast<const char*>(p) + 64);
                }
            }
            if (i + 8 < n) {
                const char* rec = reinterpret_cast<const char*>(colliders[i + 8].get());
                for (int line = 0; line < 3; ++line) __builtin_prefetch(rec + 64 * line);
            }
            SyncCollider(*colliders[i]);
        }
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (b.massDirty) UpdateMass(b);
            if (b.reinsert) {
                b.reinsert = false;
                Reinsert(b.body.get());
            }
            if (!b.kinematic) b.preVel = From(b.body->getLinearVelocity());
            for (ColliderRec* c : b.singles) c->object->setWorldTransform(SingleTransform(*c));
        }
        for (auto& j : joints) SyncJoint(*j, dt);
        for (auto& v : vehicles) SyncVehicle(*v, dt);
    }

    void SyncShapes() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            Rigidbody* rb = b.ref.get();
            if (!rb || !b.kinematic) continue;
            Vector3 p, s;
            Quaternion q;
            WorldPose(rb->transform(), p, q, s);
            Teleport(b, p, q);
        }
        for (size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i]->ref) SyncCollider(*colliders[i]);
        for (auto& bp : bodies)
            for (ColliderRec* c : bp->singles) {
                c->object->setWorldTransform(SingleTransform(*c));
                dyn.updateSingleAabb(c->object.get());
            }
    }

    void SyncBody(BodyRec& b, float) {
        Rigidbody* rb = b.rb;
        ApplyProperties(b, false);
        auto& pend = PhysicsAccess::Pending(rb);
        btRigidBody* body = b.body.get();
        Vector3 p, s;
        Quaternion q;
        if (b.kinematic) {
            WorldPose(rb->transform(), p, q, s);
            if (pend.hasMovePosition) p = pend.movePosition;
            if (pend.hasMoveRotation) q = pend.moveRotation;
            body->setWorldTransform(BodyFrame(b, p, q.normalized()));
            b.preVel = Vector3{}; // set after the step from the motion
        } else {
            WorldPose(rb->transform(), p, q, s);
            bool moved = !Same(p, b.lastPos) || !Same(q, b.lastRot);
            if (pend.hasMovePosition) p = pend.movePosition, moved = true;
            if (pend.hasMoveRotation) q = pend.moveRotation, moved = true;
            if (moved && Finite(p)) Teleport(b, p, q);
            if (!Same(rb->velocity, b.shadowVel) && Finite(rb->velocity)) {
                body->setLinearVelocity(To(rb->velocity));
                body->activate(true);
            }
            if (!Same(rb->angularVelocity, b.shadowAngVel) && Finite(rb->angularVelocity)) {
                body->setAngularVelocity(To(rb->angularVelocity));
                body->activate(true);
            }
            bool push = false;
            if (pend.force != Vector3{} && Finite(pend.force)) body->applyCentralForce(To(pend.force)), push = true;
            if (pend.torque != Vector3{} && Finite(pend.torque)) body->applyTorque(To(pend.torque)), push = true;
            if (pend.impulse != Vector3{} && Finite(pend.impulse)) {
                body->setLinearVelocity(body->getLinearVelocity() + To(pend.impulse) * body->getLinearFactor());
                push = true;
            }
            if (pend.torqueImpulse != Vector3{} && Finite(pend.torqueImpulse)) {
                body->applyTorqueImpulse(To(pend.torqueImpulse));
                push = true;
            }
            if (pend.angularImpulse != Vector3{} && Finite(pend.angularImpulse)) {
                body->setAngularVelocity(body->getAngularVelocity() + To(pend.angularImpulse) * body->getAngularFactor());
                push = true;
            }
            if (push) body->activate(true);
            if (pend.wake) body->activate(true);
            if (pend.sleep) body->setActivationState(ISLAND_SLEEPING);
        }
        bool keepMove = b.kinematic && (pend.hasMovePosition || pend.hasMoveRotation);
        Vector3 mp = pend.movePosition;
        Quaternion mq = pend.moveRotation;
        bool hp = pend.hasMovePosition, hq = pend.hasMoveRotation;
        pend = {};
        if (keepMove) { // written to the Transform after the step
            pend.movePosition = mp;
            pend.moveRotation = mq;
            pend.hasMovePosition = hp;
            pend.hasMoveRotation = hq;
        }
    }

    void SyncCollider(ColliderRec& r) {
        Collider* c = r.col;
        if (c->isTrigger != r.trigger) return Replace(r);
        int layer = std::clamp(r.go->layer, 0, 31);
        if (layer != r.layer) {
            r.layer = layer;
            r.layerBits = 1u << layer;
            r.collideMask = matrix[static_cast<size_t>(layer)];
            if (r.object) Reinsert(r.object.get());
            if (r.owner) RefreshBodyLayers(*r.owner), r.owner->reinsert = true;
        }
        ColliderShape d = c->Describe();
        if (!(d == r.desc)) {
            r.desc = d;
            return Replace(r);
        }
        if (!r.hasShape || KeyUnchanged(r)) return;
        if (FindOwner(c) != (r.owner ? r.owner->rb : nullptr)) return Replace(r); // reparented
        BuildKey(r);
        Vector3 p, s;
        Quaternion q;
        ShapePose(r, p, q, s);
        if (!Same(s, r.scale)) return Replace(r);
        if (Same(p, r.pos) && Same(q, r.rot)) return;
        r.pos = p;
        r.rot = q;
        if (r.child >= 0) {
            r.owner->compound->updateChildTransform(r.child, ChildTransform(*r.owner, r), true);
            dyn.updateSingleAabb(r.owner->body.get());
        } else if (r.object) {
            r.object->setWorldTransform(SingleTransform(r));
            dyn.updateSingleAabb(r.object.get());
        }
    }

    void SyncOut(float dt) {
        // Parents first, so a child's world pose is written under its parent's new pose.
        auto& order = writeOrder;
        order.clear();
        for (auto& b : bodies) order.push_back({b->rb->transform()->parent() ? Depth(b->rb->transform()) : 0, b.get()});
        if (order.size() > 1 && std::any_of(order.begin(), order.end(), [](auto& e) { return e.first > 0; }))
            std::stable_sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (auto& [depth, bp] : order) {
            BodyRec& b = *bp;
            Rigidbody* rb = b.rb;
            btRigidBody* body = b.body.get();
            if (b.kinematic) {
                auto& pend = PhysicsAccess::Pending(rb);
                if (pend.hasMovePosition || pend.hasMoveRotation) {
                    Vector3 p;
                    Quaternion q;
                    ObjectFrame(b, body->getWorldTransform(), p, q);
                    WritePose(rb->transform(), p, q);
                    pend.hasMovePosition = pend.hasMoveRotation = false;
                }
            } else if (body->isActive()) {
                Vector3 p, s;
                Quaternion q;
                ObjectFrame(b, body->getWorldTransform(), p, q);
                if (Finite(p)) WritePose(rb->transform(), p, q);
                WorldPose(rb->transform(), b.lastPos, b.lastRot, s);
                for (ColliderRec* c : b.singles) {
                    c->object->setWorldTransform(SingleTransform(*c));
                    dyn.updateSingleAabb(c->object.get());
                }
            }
            rb->velocity = b.shadowVel = From(body->getLinearVelocity());
            rb->angularVelocity = b.shadowAngVel = From(body->getAngularVelocity());
        }
        for (auto& j : joints) {
            if (!j->constraint || j->constraint->isEnabled()) continue;
            Joint* joint = j->ref.get();
            DropConstraint(*j);
            if (!joint) continue;
            float force = joint->breakForce;
            if (joint->onJointBreak) Guarded("a joint break handler", [&] { joint->onJointBreak(force); });
            World& w = joint->gameObject()->world();
            w.Destroy(joint);
        }
        for (auto& v : vehicles) ReadVehicle(*v, dt);
    }

    static void AddContact(PairHit& h, const btManifoldPoint& pt, bool aIsBody0) {
        ContactPoint cp;
        cp.point = From((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        Vector3 n = From(pt.m_normalWorldOnB); // from body1 toward body0
        cp.normal = aIsBody0 ? n : -n;
        cp.separation = pt.getDistance();
        cp.thisCollider = h.a->col;
        cp.otherCollider = h.b->col;
        h.contacts.push_back(cp);
        h.impulse += cp.normal * pt.getAppliedImpulse();
    }

    void CollectContacts() {
        ++stepCount;
        hits.clear();
        int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            int count = man->getNumContacts();
            if (count == 0) continue;
            const btCollisionObject* o0 = man->getBody0();
            const btCollisionObject* o1 = man->getBody1();
            if (KindOf(o0) == ProxyKind::None || KindOf(o1) == ProxyKind::None) continue;
            ColliderRec* lastA = nullptr;
            ColliderRec* lastB = nullptr;
            PairHit* hit = nullptr;
            for (int k = 0; k < count; ++k) {
                const btManifoldPoint& pt = man->getContactPoint(k);
                ColliderRec* c0 = ColliderAt(o0, pt.m_index0);
                ColliderRec* c1 = ColliderAt(o1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                if (c0 != lastA || c1 != lastB) {
                    lastA = c0;
                    lastB = c1;
                    hit = PairFor(c0, c1);
                }
                if (!hit) continue;
                if (hit->trigger) {
                    if (pt.getDistance() <= 0.f) hit->touching = true;
                } else {
                    hit->touching = true;
                    AddContact(*hit, pt, hit->a == c0);
                }
            }
        }
    }

    // This step's record for a pair, or null when the pair raises no events.
    PairHit* PairFor(ColliderRec* c0, ColliderRec* c1) {
        if (!c0->owner && !c1->owner) return nullptr;
        if (c0->owner == c1->owner) return nullptr;
        if (!LayersCollide(c0->layer, c1->layer)) return nullptr;
        bool trigger = c0->trigger || c1->trigger;
        if (!trigger) {
            bool dyn0 = c0->owner && !c0->owner->kinematic, dyn1 = c1->owner && !c1->owner->kinematic;
            if (!dyn0 && !dyn1) return nullptr;
        }
        ColliderRec* a = c0 < c1 ? c0 : c1;
        ColliderRec* b = c0 < c1 ? c1 : c0;
        auto [it, inserted] = pairs.try_emplace(PairKey{a, b}, PairState{a, b, trigger});
        PairState& st = it->second;
        if (st.hit >= 0) return &hits[static_cast<size_t>(st.hit)];
        PairHit h;
        h.a = a;
        h.b = b;
        h.trigger = trigger;
        h.enter = inserted || st.seen + 1 < stepCount || st.trigger != trigger;
        st.trigger = trigger;
        st.hit = static_cast<int>(hits.size());
        hits.push_back(std::move(h));
        // `seen` is set once the pair proves to touch, in BuildEvents.
        return &hits.back();
    }

    Collision MakeReport(const PairHit& h, bool fromA) {
        ColliderRec* me = fromA ? h.a : h.b;
        ColliderRec* other = fromA ? h.b : h.a;
        Collision c;
        c.collider = other->col;
        c.rigidbody = other->owner ? other->owner->rb : nullptr;
        c.gameObject = other->col->gameObject();
        c.transform = other->col->transform();
        Vector3 vMe = me->owner ? me->owner->preVel : Vector3{};
        Vector3 vOther = other->owner ? other->owner->preVel : Vector3{};
        c.relativeVelocity = vOther - vMe;
        c.impulse = fromA ? h.impulse : -h.impulse;
        c.contacts = h.contacts;
        if (!fromA)
            for (auto& cp : c.contacts) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
        return c;
    }

    void Queue(EventType t, ColliderRec* self, ColliderRec* other, int report) {
        events.push_back({t, self->ref, other->ref, self->serial, other->serial, report});
    }

    void BuildEvents() {
        events.clear();
        reports.clear();
        for (PairHit& h : hits) {
            auto it = pairs.find(PairKey{h.a, h.b});
            if (it == pairs.end()) continue;
            if (!h.touching) {
                // Close but not overlapping: treat as absent this step.
                it->second.hit = -1;
                continue;
            }
            bool enter = it->second.seen + 1 < stepCount || h.enter;
            it->second.seen = stepCount;
            it->second.hit = -1;
            if (h.trigger) {
                EventType t = enter ? EventType::TriggerEnter : EventType::TriggerStay;
                Queue(t, h.a, h.b, -1);
                Queue(t, h.b, h.a, -1);
            } else {
                EventType t = enter ? EventType::CollisionEnter : EventType::CollisionStay;
                reports.push_back(MakeReport(h, true));
                Queue(t, h.a, h.b, static_cast<int>(reports.size()) - 1);
                reports.push_back(MakeReport(h, false));
                Queue(t, h.b, h.a, static_cast<int>(reports.size()) - 1);
            }
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            PairState& st = it->second;
            if (st.seen == stepCount) {
                ++it;
                continue;
            }
            if (st.seen != 0) {
                if (st.trigger) {
                    Queue(EventType::TriggerExit, st.a, st.b, -1);
                    Queue(EventType::TriggerExit, st.b, st.a, -1);
                } else {
                    PairHit h{st.a, st.b, false, false, false, {}, {}};
                    reports.push_back(MakeReport(h, true));
                    Queue(EventType::CollisionExit, st.a, st.b, static_cast<int>(reports.size()) - 1);
                    reports.push_back(MakeReport(h, false));
                    Queue(EventType::CollisionExit, st.b, st.a, static_cast<int>(reports.size()) - 1);
                }
            }
            it = pairs.erase(it);
        }
    }

    static bool Live(const Ref<Collider>& ref, std::uint32_t serial) {
        Collider* c = ref.get();
        ColliderRec* r = c ? Rec(c) : nullptr;
        return r && r->serial == serial;
    }

    static void SendTo(GameObject* go, const Event& e, const Collision* report) {
        if (!go || !go->activeInHierarchy()) return;
        Collider* other = e.other.get();
        auto& comps = go->components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            Guarded("an event handler", [&] {
                switch (e.type) {
                case EventType::TriggerEnter: c->OnTriggerEnter(other); break;
                case EventType::TriggerStay: c->OnTriggerStay(other); break;
                case EventType::TriggerExit: c->OnTriggerExit(other); break;
                case EventType::CollisionEnter: c->OnCollisionEnter(*report); break;
                case EventType::CollisionStay: c->OnCollisionStay(*report); break;
                case EventType::CollisionExit: c->OnCollisionExit(*report); break;
                }
            });
        }
    }

    void Deliver() {
        delivering = true;
        // Handlers may add or remove colliders; the lists are ours to keep until the next step.
        std::vector<Event> batch;
        batch.swap(events);
        std::vector<Collision> batchReports;
        batchReports.swap(reports);
        for (const Event& e : batch) {
            if (!Live(e.self, e.selfSerial) || !Live(e.other, e.otherSerial)) continue;
            Collider* me = e.self.get();
            const Collision* report = e.collision >= 0 ? &batchReports[static_cast<size_t>(e.collision)] : nullptr;
            GameObject* own = me->gameObject();
            SendTo(own, e, report);
            if (!Live(e.self, e.selfSerial) || !Live(e.other, e.otherSerial)) continue;
            ColliderRec* r = Rec(me);
            if (r->owner && r->owner->rb->gameObject() != own) SendTo(r->owner->rb->gameObject(), e, report);
        }
        delivering = false;
    }

    void Step(float dt) {
        lastDt = dt;
        SyncIn(dt);
        dyn.stepSimulation(dt, 0, dt);
        SyncOut(dt);
        CollectContacts();
        BuildEvents();
        Deliver();
    }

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
                 const btVector3& normal, int triangle) const {
        btVector3 p = from.lerp(to, fraction);
        out.point = From(p);
        out.normal = From(normal.length2() > 0 ? normal.normalized() : normal);
        out.distance = (to - from).length() * fraction;
        out.collider = r->col;
        out.rigidbody = r->owner ? r->owner->rb : nullptr;
        out.transform = r->col->transform();
        out.triangleIndex = -1;
        out.textureCoord = {};
        out.barycentricCoordinate = {};
        if (r->object && r->mesh && !r->desc.convex && triangle >= 0 &&
            static_cast<size_t>(triangle) * 3 + 2 < r->mesh->indices.size()) {
            // Weights of the triangle's corners at the hit, in the shape's own (scaled) space.
            btVector3 local = r->object->getWorldTransform().invXform(p);
            const auto& pos = r->mesh->positions;
            const auto& idx = r->mesh->indices;
            btVector3 sc = To(Abs(r->scale));
            btVector3 v[3];
            for (int k = 0; k < 3; ++k) {
                size_t vi = static_cast<size_t>(idx[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)]) * 3;
                v[k] = btVector3(pos[vi], pos[vi + 1], pos[vi + 2]) * sc;
            }
            btVector3 e0 = v[1] - v[0], e1 = v[2] - v[0], e2 = local - v[0];
            btScalar d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
            btScalar den = d00 * d11 - d01 * d01;
            if (std::fabs(den) > 1e-20f) {
                btScalar bv = (d11 * d20 - d01 * d21) / den;
                btScalar bw = (d00 * d21 - d01 * d20) / den;
                btScalar bu = 1.f - bv - bw;
                out.triangleIndex = triangle;
                out.barycentricCoordinate = {bu, bv, bw};
                if (!r->mesh->uv.empty()) {
                    const auto& uv = r->mesh->uv;
                    auto at = [&](int k) { return uv[static_cast<size_t>(idx[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)])]; };
                    out.textureCoord = at(0) * bu + at(1) * bv + at(2) * bw;
                }
            }
        }
    }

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

    bool PrepareRay(Vector3 origin, Vector3 direction, float maxDistance, btVector3& from, btVector3& to) const {
        if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0.f) return false;
        Vector3 d = direction.normalized();
        if (d.sqrMagnitude() == 0.f) return false;
        float len = std::min(maxDistance, kMaxRayLength);
        from = To(origin);
        to = To(origin + d * len);
        return true;
    }

    // Fills `cb` for a ray query and casts it; false (and nothing cast) for a ray that cannot hit.
    bool CastRay(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction query,
                 bool all, RayCollector& cb) {
        if (!PrepareRay(origin, direction, maxDistance, cb.from, cb.to)) return false;
        cb.impl = this;
        cb.mask = layerMask;
        cb.triggers = HitTriggers(query);
        cb.all = all;
        dyn.rayTest(cb.from, cb.to, cb);
        return true;
    }

    static bool HitTriggers(QueryTriggerInteraction q) {
        return q == QueryTriggerInteraction::Collide ||
               (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    }
};

namespace {

bool CompoundChildFilter(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ra || !rb || ra->impl != rb->impl) return true;
    return ra->impl->LayersCollide(ra->layer, rb->layer);
}

struct WheelRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    BodyRec* chassis;
    WheelRayCallback(const btVector3& f, const btVector3& t, BodyRec* c) : ClosestRayResultCallback(f, t), chassis(c) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        switch (KindOf(o)) {
        case ProxyKind::Body: {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            return b != chassis && (b->layerBits & chassis->collideMask);
        }
        case ProxyKind::Collider: {
            auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
            return !c->trigger && c->owner != chassis && (c->layerBits & chassis->collideMask);
        }
        default: return false;
        }
    }
};

} // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    BodyRec* chassis = v_->chassis;
    if (!chassis) return nullptr;
    WheelRayCallback cb(from, to, chassis);
    impl_->dyn.rayTest(from, to, cb);
    if (!cb.hasHit()) {
        v_->groundHits.push_back(nullptr);
        return nullptr;
    }
    int index = -1;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    ColliderRec* rec = PhysicsWorld::Impl::ColliderAt(cb.m_collisionObject, index);
    v_->groundHits.push_back(rec ? rec->col : nullptr);
    btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
    return body ? body : &btTypedConstraint::getFixedBody();
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    impl_->Step(dt);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError("physics: IgnoreLayerCollision needs layers 0..31, got " + std::to_string(a) + " and " +
                        std::to_string(b));
        return;
    }
    auto& m = impl_->matrix;
    auto set = [&](int row, int col) {
        if (ignore)
            m[static_cast<size_t>(row)] &= ~(1u << col);
        else
            m[static_cast<size_t>(row)] |= 1u << col;
    };
    set(a, b);
    set(b, a);
    // Existing colliders take the new rows; the broadphase looks at every pair again.
    for (auto& c : impl_->colliders) {
        c->collideMask = m[static_cast<size_t>(c->layer)];
        if (c->object) impl_->Reinsert(c->object.get());
    }
    for (auto& body : impl_->bodies) {
        impl_->RefreshBodyLayers(*body);
        impl_->Reinsert(body->body.get());
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->LayersCollide(a, b);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction query) {
    Impl::RayCollector cb;
    if (!impl_->CastRay(origin, direction, maxDistance, layerMask, query, false, cb)) return false;
    if (cb.found.empty()) return false;
    if (hit) {
        auto& r = cb.found[0];
        impl_->FillHit(*hit, r.rec, cb.from, cb.to, r.fraction, r.normal, r.triangle);
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction query) {
    std::vector<RaycastHit> out;
    Impl::RayCollector cb;
    if (!impl_->CastRay(origin, direction, maxDistance, layerMask, query, true, cb)) return out;
    std::sort(cb.found.begin(), cb.found.end(), [](auto& x, auto& y) { return x.fraction < y.fraction; });
    std::unordered_set<const ColliderRec*> seen;
    for (auto& r : cb.found) {
        if (!seen.insert(r.rec).second) continue; // one hit per collider, the nearest
        RaycastHit h;
        impl_->FillHit(h, r.rec, cb.from, cb.to, r.fraction, r.normal, r.triangle);
        out.push_back(h);
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 position, float radius, int layerMask,
                                                   QueryTriggerInteraction query) {
    std::vector<Collider*> out;
    if (!Finite(position) || !std::isfinite(radius) || radius < 0.f) return out;
    btSphereShape sphere(std::max(radius, kTinyExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), To(position)));
    struct Cb final : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld::Impl* impl;
        const btCollisionObject* probe;
        int mask;
        bool triggers;
        std::vector<ColliderRec*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > 1e-4f) return 0;
            bool probeIs0 = w0->getCollisionObject() == probe;
            const btCollisionObject* o = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            int index = probeIs0 ? i1 : i0;
            ColliderRec* r = PhysicsWorld::Impl::ColliderAt(o, KindOf(o) == ProxyKind::Body ? index : -1);
            if (PhysicsWorld::Impl::ColliderMayHit(r, mask, triggers)) found.push_back(r);
            return 0;
        }
    } cb;
    cb.impl = impl_.get();
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = Impl::HitTriggers(query);
    impl_->dyn.contactTest(&probe, cb);
    std::unordered_set<ColliderRec*> seen;
    for (ColliderRec* r : cb.found)
        if (seen.insert(r).second) out.push_back(r->col);
    return out;
}

void PhysicsWorld::SyncTransforms() { impl_->SyncShapes(); }

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    s.bodies = static_cast<int>(impl_->bodies.size());
    s.colliders = static_cast<int>(impl_->colliders.size());
    s.overlappingPairs = static_cast<int>(impl_->pairs.size());
    return s;
}

void PhysicsWorld::Add(Rigidbody* rb) {
    if (rb && rb->gameObject()->activeInHierarchy()) impl_->EnsureBody(rb);
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    if (BodyRec* b = Impl::Rec(rb)) impl_->RemoveBody(*b);
}

void PhysicsWorld::Add(Collider* c) {
    if (!c || Impl::Rec(c) || !c->isActiveAndEnabled()) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->impl = impl_.get();
    rec->col = c;
    rec->go = c->gameObject();
    rec->tr = c->transform();
    rec->ref = c;
    rec->serial = impl_->nextSerial++;
    rec->slot = impl_->colliders.size();
    PhysicsAccess::Rec(c) = rec.get();
    ColliderRec& r = *rec;
    impl_->colliders.push_back(std::move(rec));
    impl_->Place(r);
}

void PhysicsWorld::Remove(Collider* c) {
    if (ColliderRec* r = Impl::Rec(c)) impl_->RemoveCollider(*r);
}

void PhysicsWorld::Add(Joint* j) {
    if (!j || PhysicsAccess::Rec(static_cast<const Joint*>(j)) != nullptr) return;
    auto rec = std::make_unique<JointRec>();
    rec->joint = j;
    rec->ref = j;
    PhysicsAccess::Rec(j) = rec.get();
    impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::Remove(Joint* j) {
    auto* r = static_cast<JointRec*>(PhysicsAccess::Rec(static_cast<const Joint*>(j)));
    if (!r) return;
    impl_->DropConstraint(*r);
    PhysicsAccess::Rec(j) = nullptr;
    auto& list = impl_->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == r; }), list.end());
}

void PhysicsWorld::Add(RaycastVehicle* v) {
    if (!v || PhysicsAccess::Rec(v)) return;
    auto rec = std::make_unique<VehicleRec>();
    rec->vehicle = v;
    rec->raycaster = std::make_unique<WheelRaycaster>(impl_.get(), rec.get());
    PhysicsAccess::Rec(v) = rec.get();
    impl_->vehicles.push_back(std::move(rec));
}

void PhysicsWorld::Remove(RaycastVehicle* v) {
    auto* r = static_cast<VehicleRec*>(PhysicsAccess::Rec(v));
    if (!r) return;
    impl_->DropVehicle(*r);
    PhysicsAccess::Rec(v) = nullptr;
    auto& list = impl_->vehicles;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == r; }), list.end());
}

bool PhysicsWorld::BodyPose(const Rigidbody* rb, Vector3& p, Quaternion& q) const {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return false;
    Impl::ObjectFrame(*b, b->body->getWorldTransform(), p, q);
    return true;
}

void PhysicsWorld::TeleportBody(Rigidbody* rb, Vector3 p, Quaternion q) {
    if (!Finite(p)) return;
    WritePose(rb->transform(), p, q);
    BodyRec* b = Impl::Rec(rb);
    if (!b) return;
    impl_->Teleport(*b, p, q);
    Vector3 s;
    WorldPose(rb->transform(), b->lastPos, b->lastRot, s);
}

bool PhysicsWorld::IsSleeping(const Rigidbody* rb) const {
    BodyRec* b = Impl::Rec(rb);
    return b && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

Vector3 PhysicsWorld::PointVelocity(const Rigidbody* rb, Vector3 worldPoint) const {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return rb ? rb->velocity : Vector3{};
    btVector3 rel = To(worldPoint) - b->body->getCenterOfMassPosition();
    return From(b->body->getVelocityInLocalPoint(rel));
}

bool PhysicsWorld::ColliderBounds(const Collider* c, Bounds& out) const {
    ColliderRec* r = Impl::Rec(c);
    if (!r || !r->hasShape) return false;
    btVector3 mn, mx;
    if (r->child >= 0)
        r->shape->getAabb(r->owner->body->getWorldTransform() * impl_->ChildTransform(*r->owner, *r), mn, mx);
    else if (r->object)
        r->shape->getAabb(r->object->getWorldTransform(), mn, mx);
    else
        return false;
    out.center = From((mn + mx) * 0.5f);
    out.size = From(mx - mn);
    return true;
}

Rigidbody* PhysicsWorld::OwnerOf(const Collider* c) const {
    ColliderRec* r = Impl::Rec(c);
    if (r) return r->owner ? r->owner->rb : nullptr;
    return c ? Impl::FindOwner(c) : nullptr;
}

float PhysicsWorld::HingeAngle(const Joint* j) const {
    auto* r = static_cast<JointRec*>(PhysicsAccess::Rec(j));
    if (!r || !r->constraint) return 0.f;
    auto* h = dynamic_cast<btHingeConstraint*>(r->constraint.get());
    return h ? h->getHingeAngle() * Mathf::Rad2Deg : 0.f;
}

} // namespace engine
