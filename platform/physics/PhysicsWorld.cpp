// The physics world: its Bullet world and records, the step's order, and what the components ask of it.
#include "platform/physics/detail/PhysicsImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace engine {
namespace {

// Bullet asks this for each pair of child shapes when compounds meet, so the children of one body
// can lie on different layers and collide by their own. The user pointers carry the collider
// records; a shape without one, or a pair from two worlds, is let through, since there is no
// shared matrix to ask.
bool CompoundChildFilter(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ra = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* rb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ra || !rb || ra->impl != rb->impl) return true;
    return ra->impl->LayersCollide(ra->layer, rb->layer);
}

// Bullet keeps these callbacks in process globals; they are the same for every world, so set them once.
void InstallBulletCallbacks() {
    // The static's initializer runs once per process, when the first world is built; later worlds
    // only find it done.
    static const bool installed = [] {
        gCompoundChildShapePairCallback = &CompoundChildFilter;
        gCompoundCompoundChildShapePairCallback = &CompoundChildFilter;
        return true;
    }();
    (void)installed;
}

} // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld* s) : self(s) {
    // All bits set: every layer collides with every other until IgnoreLayerCollision clears a bit.
    matrix.fill(~0u);
    filter.impl = this;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Bullet then refreshes bounds only for active objects during a step, so static colliders cost
    // nothing there.
    dyn.setForceUpdateAllAabbs(false);
    gravity = Physics::gravity;
    dyn.setGravity(To(gravity));
    InstallBulletCallbacks();
}

PhysicsWorld::Impl::~Impl() {
    // Vehicles and constraints go before the bodies they act on, and colliders leave their bodies
    // before those are removed. The components' back pointers are cleared on the way, so one that
    // outlives the world finds no record instead of a freed one.
    for (auto& v : vehicles) DropVehicle(*v);
    for (auto& j : joints) DropConstraint(*j);
    for (auto& c : colliders) {
        Unplace(*c);
        if (c->ref) c->col->rec_ = nullptr, c->col->world_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->body) dyn.removeRigidBody(b->body.get());
        if (b->ref) b->rb->rec_ = nullptr, b->rb->world_ = nullptr;
    }
    for (auto& j : joints)
        if (j->ref) j->joint->rec_ = nullptr, j->joint->world_ = nullptr;
    // Needs no ref test: a vehicle's destructor removes its record, so any vehicle still listed is
    // alive.
    for (auto& v : vehicles) v->vehicle->rec_ = nullptr, v->vehicle->world_ = nullptr;
}

void PhysicsWorld::Impl::Step(float dt) {
    // Must come first: SyncIn would otherwise take poses blended for drawing as moves made by the
    // game.
    Unpresent();
    lastDt = dt;
    SyncIn(dt);
    // Zero substeps turns off Bullet's own time accumulator: it takes one step of exactly dt.
    dyn.stepSimulation(dt, 0, dt);
    SyncOut(dt);
    CollectContacts();
    BuildEvents();
    // Handlers run last, when poses are written back and the events are complete.
    Deliver();
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
    // The negated test also refuses NaN, for which every comparison is false.
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    impl_->Step(dt);
}

void PhysicsWorld::OnPresentBegin() { impl_->Present(World::Current().FixedStepFraction()); }

void PhysicsWorld::OnPresentEnd() { impl_->Unpresent(); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Both numbers serve as a row index and as a shift count, so anything outside 0..31 would be
    // undefined behaviour.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError("physics: IgnoreLayerCollision needs layers 0..31, got " + std::to_string(a) + " and " +
                        std::to_string(b));
        return;
    }
    auto& m = impl_->matrix;
    // Changes one direction only, so it is called twice to keep the matrix symmetric. Ignoring 3
    // and 5 clears bit 5 in row 3 and bit 3 in row 5.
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
        // Each collider holds a copy of its layer's row, which goes stale unless it is rewritten
        // here.
        c->collideMask = m[static_cast<size_t>(c->layer)];
        if (c->object) impl_->Reinsert(c->object.get());
    }
    for (auto& body : impl_->bodies) {
        impl_->RefreshBodyLayers(*body);
        impl_->Reinsert(body->body.get());
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // Out-of-range layers are reported as not ignored, without a log line.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->LayersCollide(a, b);
}

void PhysicsWorld::SyncTransforms() {
    // Shapes have to be placed from simulated poses, not from those blended for drawing.
    impl_->Unpresent();
    impl_->SyncShapes();
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    s.bodies = static_cast<int>(impl_->bodies.size());
    s.colliders = static_cast<int>(impl_->colliders.size());
    s.overlappingPairs = static_cast<int>(impl_->pairs.size());
    s.staticColliderSyncs = impl_->staticSyncs;
    return s;
}

void PhysicsWorld::Add(Rigidbody* rb) {
    // Rigidbody calls this from both Awake and OnEnable, so EnsureBody can be reached twice for
    // one body. An inactive object gets no body until it is enabled.
    if (rb && rb->gameObject()->activeInHierarchy()) impl_->EnsureBody(rb);
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    if (BodyRec* b = Impl::Rec(rb)) impl_->RemoveBody(*b);
}

void PhysicsWorld::Add(Collider* c) {
    if (!c || Impl::Rec(c) || !c->isActiveAndEnabled()) return;
    auto rec = std::make_unique<ColliderRec>();
    if (!impl_->world) impl_->world = &c->gameObject()->world();
    rec->impl = impl_.get();
    rec->col = c;
    rec->go = c->gameObject();
    rec->tr = c->transform();
    rec->ref = c;
    rec->serial = impl_->nextSerial++;
    // Taken before the push, so it equals the record's index in the list.
    rec->slot = impl_->colliders.size();
    c->rec_ = rec.get();
    // The record lives on the heap, so this reference and the collider's pointer survive the move
    // into the list and the list's growth.
    ColliderRec& r = *rec;
    impl_->colliders.push_back(std::move(rec));
    impl_->layersSeen.push_back({c->gameObject(), c->gameObject()->layer});
    impl_->Place(r);
}

void PhysicsWorld::Remove(Collider* c) {
    if (ColliderRec* r = Impl::Rec(c)) impl_->RemoveCollider(*r);
}

void PhysicsWorld::SettingsChanged(Collider* c) {
    if (ColliderRec* r = Impl::Rec(c)) impl_->MarkDirty(*r);
}

void PhysicsWorld::Add(Joint* j) {
    // Only a record is made here, with no constraint yet; HingeAngle answers 0 while that is so.
    if (!j || j->rec_ != nullptr) return;
    auto rec = std::make_unique<JointRec>();
    rec->joint = j;
    rec->ref = j;
    j->rec_ = rec.get();
    impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::Remove(Joint* j) {
    auto* r = j->rec_;
    if (!r) return;
    // The constraint has to go while its record exists, because the erase below frees the record.
    impl_->DropConstraint(*r);
    j->rec_ = nullptr;
    auto& list = impl_->joints;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == r; }), list.end());
}

void PhysicsWorld::Add(RaycastVehicle* v) {
    if (!v || v->rec_) return;
    auto rec = std::make_unique<VehicleRec>();
    rec->vehicle = v;
    rec->raycaster = std::make_unique<WheelRaycaster>(impl_.get(), rec.get());
    v->rec_ = rec.get();
    impl_->vehicles.push_back(std::move(rec));
}

void PhysicsWorld::Remove(RaycastVehicle* v) {
    auto* r = v->rec_;
    if (!r) return;
    impl_->DropVehicle(*r);
    v->rec_ = nullptr;
    auto& list = impl_->vehicles;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == r; }), list.end());
}

bool PhysicsWorld::BodyPose(const Rigidbody* rb, Vector3& p, Quaternion& q) const {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return false;
    // Bullet keeps a body's transform at its centre of mass; callers want the object's origin.
    // When there is no body, p and q stay untouched.
    Impl::ObjectFrame(*b, b->body->getWorldTransform(), p, q);
    return true;
}

void PhysicsWorld::TeleportBody(Rigidbody* rb, Vector3 p, Quaternion q) {
    if (!Finite(p)) return;
    // The Transform is written even when no body is simulated, so SetPosition works on an inactive
    // object too.
    WritePose(rb->transform(), p, q);
    BodyRec* b = Impl::Rec(rb);
    if (!b) return;
    impl_->Teleport(*b, p, q);
    Vector3 s;
    // Read back from the Transform rather than copied from p and q, so the remembered pose is what
    // the Transform really reports.
    WorldPose(rb->transform(), b->lastPos, b->lastRot, s);
}

bool PhysicsWorld::IsSleeping(const Rigidbody* rb) const {
    BodyRec* b = Impl::Rec(rb);
    return b && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

Vector3 PhysicsWorld::PointVelocity(const Rigidbody* rb, Vector3 worldPoint) const {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return rb ? rb->velocity : Vector3{};
    // Bullet wants the offset from the centre of mass and adds spin cross offset to the linear
    // velocity. In its terms, velocity (1,0,0), spin (0,2,0) and offset (0,0,3) give (7,0,0).
    btVector3 rel = To(worldPoint) - b->body->getCenterOfMassPosition();
    return From(b->body->getVelocityInLocalPoint(rel));
}

bool PhysicsWorld::ColliderBounds(const Collider* c, Bounds& out) const {
    ColliderRec* r = Impl::Rec(c);
    // A collider without a shape has no bounds, and out is left as it was. One that is a child of
    // a body is placed by the body's transform times its own offset; one with its own collision
    // object uses that object's transform.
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
    // A record's answer is final, null meaning no body owns it; the search runs only for colliders
    // that have no record.
    if (r) return r->owner ? r->owner->rb : nullptr;
    return c ? Impl::FindOwner(c) : nullptr;
}

float PhysicsWorld::HingeAngle(const Joint* j) const {
    auto* r = j->rec_;
    if (!r || !r->constraint) return 0.f;
    // Joints of other kinds fail the cast and also answer 0, so 0 does not prove a hinge at rest.
    auto* h = dynamic_cast<btHingeConstraint*>(r->constraint.get());
    return h ? h->getHingeAngle() * Mathf::Rad2Deg : 0.f;
}

} // namespace engine
