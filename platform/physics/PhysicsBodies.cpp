// Bodies: made and configured from their components, synced into Bullet before a step and out after it.
#include "platform/physics/detail/PhysicsImpl.h"

namespace engine {

// Returns the existing record or builds one. The record is linked to the component and stored in
// `bodies` before it is configured, and the body joins the Bullet world before colliders are moved
// over to it.
BodyRec* PhysicsWorld::Impl::EnsureBody(Rigidbody* rb) {
    if (BodyRec* b = Rec(rb)) return b;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.impl = this;
    b.rb = rb;
    b.ref = rb;
    // The record's own index in `bodies`, which RemoveBody relies on to remove it without a
    // search.
    b.slot = bodies.size();
    b.com = rb->centerOfMass;
    b.kinematic = rb->isKinematic;
    b.compound = std::make_unique<btCompoundShape>(true);
    Vector3 p, s;
    Quaternion q;
    WorldPose(rb->transform(), p, q, s);
    // Mass 1 and unit inertia are placeholders that ConfigureMotion replaces. There is no motion
    // state, since poses are copied by hand in SyncIn and SyncOut.
    btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, b.compound.get(), btVector3(1, 1, 1));
    ci.m_startWorldTransform = BodyFrame(b, p, q);
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(static_cast<int>(ProxyKind::Body));
    b.body->setSleepingThresholds(0.05f, 0.05f);
    // All poses start equal, so the first sync sees no move and the first drawn frame has nothing
    // to slide from.
    b.lastPos = b.prevPos = b.stepPos = p;
    b.lastRot = b.prevRot = b.stepRot = q;
    b.body->setLinearVelocity(To(rb->velocity));
    b.body->setAngularVelocity(To(rb->angularVelocity));
    // The shadow velocities hold what component and body last agreed on; SyncBody takes a
    // difference from them as a write by game code.
    b.shadowVel = rb->velocity;
    b.shadowAngVel = rb->angularVelocity;
    rb->rec_ = &b;
    bodies.push_back(std::move(rec));
    ConfigureMotion(b);
    ApplyProperties(b, true);
    // Added after the flags are set, because Bullet picks the default collision group from the
    // static and kinematic flags at this moment.
    dyn.addRigidBody(b.body.get());
    // Colliders below that belonged elsewhere (a parent's body, or none) now belong here.
    for (Collider* c : rb->GetComponentsInChildren<Collider>(false))
        if (ColliderRec* cr = Rec(c); cr && !cr->placing && cr->owner != &b && FindOwner(c) == rb) Replace(*cr);
    return &b;
}

// Switches the Bullet body to match b.kinematic, which must already hold the new value. Collision
// flags other than static and kinematic are kept.
void PhysicsWorld::Impl::ConfigureMotion(BodyRec& b) {
    btRigidBody* body = b.body.get();
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        body->setMassProps(0.f, btVector3(0, 0, 0));
        // Must follow setMassProps: a mass of 0 makes Bullet set the static flag, and writing
        // `flags` here clears it again, leaving the body kinematic only.
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Bullet derives a kinematic body's velocity from the gap between its interpolation and
        // world transforms, so closing the gap avoids a false velocity at the switch.
        body->setInterpolationWorldTransform(body->getWorldTransform());
    } else {
        body->setCollisionFlags(flags);
        b.massDirty = true;
        UpdateMass(b);
        // Forced, because a plain activation call does not leave DISABLE_DEACTIVATION, the state a
        // kinematic body was given.
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    body->updateInertiaTensor();
}

void PhysicsWorld::Impl::UpdateMass(BodyRec& b) {
    b.massDirty = false;
    if (b.kinematic) return;
    float m = b.rb->mass;
    if (!std::isfinite(m)) m = 1.f;
    // Bullet treats mass 0 as immovable, so a dynamic body gets at least 0.0001.
    m = std::max(m, 1e-4f);
    // Keeps the value as the component has it, not the clamped one, so ApplyProperties compares
    // like with like. A mass of 0 is stored as 0 while Bullet gets 0.0001, and it is not
    // recomputed at every step.
    b.mass = b.rb->mass;
    btVector3 inertia(0, 0, 0);
    // Bullet takes a compound's inertia from its bounding box, which needs a child shape. Without
    // one the ball formula 2/5 · m · 0.5² gives 0.1 · m, so a mass of 10 gets 1 on each axis.
    if (b.compound->getNumChildShapes() > 0)
        b.compound->calculateLocalInertia(m, inertia);
    else
        inertia = btVector3(1, 1, 1) * (0.1f * m); // a solid ball of radius 0.5
    b.body->setMassProps(m, inertia);
    b.body->updateInertiaTensor();
    // Bullet stores gravity as a force, already multiplied by the mass, so it is set again after a
    // mass change.
    ApplyGravity(b);
}

// The flag stops Bullet from handing world gravity to a body that opted out, which it would
// otherwise do when the body is added or world gravity changes.
void PhysicsWorld::Impl::ApplyGravity(BodyRec& b) {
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

// Compares the record's copies with the component and passes on only what differs; `force` applies
// the values regardless. The centre of mass comes before the mass, because moving it marks the
// mass as dirty.
void PhysicsWorld::Impl::ApplyProperties(BodyRec& b, bool force) {
    Rigidbody* rb = b.rb;
    btRigidBody* body = b.body.get();
    if (rb->isKinematic != b.kinematic) {
        b.kinematic = rb->isKinematic;
        SetKinematic(b);
    }
    if (force || !Same(rb->centerOfMass, b.com)) {
        Vector3 p;
        Quaternion q;
        // Read while b.com still holds the old centre. The object must stay put while Bullet's
        // origin, the centre of mass, shifts: for an unrotated, unscaled object at x = 2, a centre
        // moving from 0 to 1 moves the body origin from 2 to 3.
        ObjectFrame(b, body->getWorldTransform(), p, q);
        b.com = Finite(rb->centerOfMass) ? rb->centerOfMass : Vector3{};
        btTransform t = BodyFrame(b, p, q);
        body->setWorldTransform(t);
        body->setInterpolationWorldTransform(t);
        // Child shapes are placed relative to the centre of mass, so each one shifts with it. The
        // `false` puts off the bounds, which are recalculated once after the loop.
        for (ColliderRec* c : b.solids) b.compound->updateChildTransform(c->child, ChildTransform(b, *c), false);
        b.compound->recalculateLocalAabb();
        b.massDirty = true;
    }
    if (force || b.mass != rb->mass || b.massDirty) UpdateMass(b);
    if (force || b.drag != rb->drag || b.angularDrag != rb->angularDrag) {
        b.drag = rb->drag;
        b.angularDrag = rb->angularDrag;
        // Bullet multiplies velocity by (1 - damping)^dt, so 1 - exp(-d) gives a decay of exp(-d ·
        // dt). Drag 1 becomes 0.632 and leaves about 98% of the speed after 0.02 s. The cap of
        // 0.999 is reached near drag 6.9; negative or non-finite drag counts as none.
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
        // A factor of 0 cancels motion along a frozen axis and 1 leaves it free: FreezePositionY
        // alone gives (1, 0, 1).
        auto axis = [&](RigidbodyConstraints flag) { return HasFlag(b.constraints, flag) ? 0.f : 1.f; };
        body->setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                        axis(RigidbodyConstraints::FreezePositionY),
                                        axis(RigidbodyConstraints::FreezePositionZ)));
        body->setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                         axis(RigidbodyConstraints::FreezeRotationY),
                                         axis(RigidbodyConstraints::FreezeRotationZ)));
    }
}

// Expects b.kinematic to hold the new value already. Vehicles on this chassis are dropped before
// the body changes.
void PhysicsWorld::Impl::SetKinematic(BodyRec& b) {
    for (auto& v : vehicles)
        if (v->chassis == &b) DropVehicle(*v);
    ConfigureMotion(b);
    if (!b.kinematic) {
        // ConfigureMotion zeroed the velocities when the body became kinematic, so a body turning
        // dynamic starts from the component's values.
        b.body->setLinearVelocity(To(b.rb->velocity));
        b.body->setAngularVelocity(To(b.rb->angularVelocity));
    }
    // Concave meshes change between compound child and own object; pairs are filtered anew.
    std::vector<ColliderRec*> all(b.solids);
    // Works on a copy of both lists, because Replace can move a collider from one to the other
    // during the loop.
    all.insert(all.end(), b.singles.begin(), b.singles.end());
    for (ColliderRec* c : all)
        if (c->desc.kind == ColliderShape::Kind::Mesh && !c->desc.convex) Replace(*c);
    for (ColliderRec* c : b.singles) Reinsert(c->object.get());
    // The body itself waits for SyncIn, so several changes before a step cost one reinsertion.
    b.reinsert = true;
}

// Takes an object out of the Bullet world and puts it back, which discards its cached broadphase
// pairs so that they pass the pair filter again. The activation state is saved around this,
// because adding an object can change it.
void PhysicsWorld::Impl::Reinsert(btCollisionObject* o) {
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

// Everything that refers to the body goes first: vehicles, joint constraints, then colliders. Only
// after that is the Bullet body removed and the record freed.
void PhysicsWorld::Impl::RemoveBody(BodyRec& b) {
    for (auto& v : vehicles)
        if (v->chassis == &b) DropVehicle(*v);
    for (auto& j : joints)
        if (j->a == &b || j->b == &b) DropConstraint(*j);
    std::vector<ColliderRec*> own(b.solids);
    own.insert(own.end(), b.singles.begin(), b.singles.end());
    for (ColliderRec* c : own) Unplace(*c);
    dyn.removeRigidBody(b.body.get());
    drawnBodies.erase(std::remove(drawnBodies.begin(), drawnBodies.end(), &b), drawnBodies.end());
    // An empty `ref` means the component is gone, and then the raw `rb` pointer must not be
    // touched.
    if (b.ref) b.rb->rec_ = nullptr;
    size_t slot = b.slot;
    // The last record fills the gap and learns its new slot: removing slot 1 of 4 moves slot 3 to
    // 1. If b is itself the last, moving a unique_ptr onto itself keeps the pointer and pop_back
    // frees it.
    bodies[slot] = std::move(bodies.back());
    bodies[slot]->slot = slot;
    bodies.pop_back(); // b is gone from here on
    // Its colliders go to the next body up, or become static; inactive ones wait for their own removal.
    for (ColliderRec* c : own)
        if (c->ref && c->col->isActiveAndEnabled()) Place(*c);
}

// Clears the places that hold a raw pointer to the record before freeing it: the dirty list, the
// tracked pairs and this step's hits.
void PhysicsWorld::Impl::RemoveCollider(ColliderRec& r) {
    Unplace(r);
    if (r.dirty) {
        r.dirty = false;
        dirtyColliders.erase(std::remove(dirtyColliders.begin(), dirtyColliders.end(), &r), dirtyColliders.end());
    }
    // Its overlaps end here, without exit events.
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.a == &r || it->second.b == &r)
            it = pairs.erase(it);
        else
            ++it;
    }
    // Marked rather than erased, since PairState::hit stores indexes into `hits` and erasing would
    // shift them.
    for (auto& h : hits)
        if (h.a == &r || h.b == &r) h.touching = false;
    if (r.ref) r.col->rec_ = nullptr;
    size_t slot = r.slot;
    colliders[slot] = std::move(colliders.back());
    colliders[slot]->slot = slot;
    colliders.pop_back();
    // `layersSeen` runs parallel to `colliders` and shares its slots, so it needs the same swap.
    layersSeen[slot] = layersSeen.back();
    layersSeen.pop_back();
}

void PhysicsWorld::Impl::Teleport(BodyRec& b, Vector3 p, Quaternion q) {
    // A body put somewhere is drawn there at once, not slid from where it was.
    b.prevPos = b.stepPos = p;
    b.prevRot = b.stepRot = q.normalized();
    // Makes Unpresent skip this body; otherwise it could put the old simulated pose back over the
    // new one.
    b.drawn = false;
    Place(b, p, q);
}

// Moves the Bullet side only and leaves the poses used for blending alone, unlike Teleport.
// Colliders with their own collision object are not carried by the body, so each is moved here,
// and the bounds are refreshed at once for the broadphase.
void PhysicsWorld::Impl::Place(BodyRec& b, Vector3 p, Quaternion q) {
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

// Prepares a step in a fixed order: gravity, removal of dead bodies, bodies, colliders, deferred
// body work, then joints and vehicles, which build on the updated bodies.
void PhysicsWorld::Impl::SyncIn(float dt) {
    if (!Same(Physics::gravity, gravity) && Finite(Physics::gravity)) {
        gravity = Physics::gravity;
        dyn.setGravity(To(gravity));
        // Bullet's own setGravity passes over sleeping bodies, so each body is given the new value
        // here.
        for (auto& b : bodies) ApplyGravity(*b);
    }
    // Objects that went inactive without telling us (a disabled component on a deactivated object).
    for (size_t i = 0; i < bodies.size();) {
        Rigidbody* rb = bodies[i]->ref.get();
        if (!rb || !rb->gameObject()->activeInHierarchy()) {
            // The index stays where it is, because RemoveBody has moved the last body into slot i
            // and that one is still unchecked.
            RemoveBody(*bodies[i]);
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < bodies.size(); ++i) SyncBody(*bodies[i], dt);
    // Static colliders that nothing moved or changed are not looked at.
    GatherColliders();
    for (ColliderRec* r : syncList) SyncCollider(*r);
    // Runs after bodies and colliders are synced, since either can set massDirty or reinsert.
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (b.massDirty) UpdateMass(b);
        if (b.reinsert) {
            b.reinsert = false;
            Reinsert(b.body.get());
        }
        // Saved before the solver changes it; collision reports compute relativeVelocity from this
        // value.
        if (!b.kinematic) b.preVel = From(b.body->getLinearVelocity());
        for (ColliderRec* c : b.singles) c->object->setWorldTransform(SingleTransform(*c));
    }
    for (auto& j : joints) SyncJoint(*j, dt);
    for (auto& v : vehicles) SyncVehicle(*v, dt);
}

// Updates kinematic bodies and collider shapes outside a step. Dynamic bodies are skipped in the
// first loop, and no pending force or velocity is used up.
void PhysicsWorld::Impl::SyncShapes() {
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

// Takes over what game code changed since the last step. A kinematic body follows its Transform or
// the requested move; a dynamic one goes through teleport, requested move, velocity writes,
// forces, then wake and sleep, where later entries build on earlier ones.
void PhysicsWorld::Impl::SyncBody(BodyRec& b, float) {
    Rigidbody* rb = b.rb;
    ApplyProperties(b, false);
    auto& pend = rb->pending_;
    btRigidBody* body = b.body.get();
    Vector3 p, s;
    Quaternion q;
    if (b.kinematic) {
        WorldPose(rb->transform(), p, q, s);
        if (pend.hasMovePosition) p = pend.movePosition;
        if (pend.hasMoveRotation) q = pend.moveRotation;
        // Only the world transform is set, not the interpolation one. Bullet reads the difference
        // as motion: 0.1 m in a 0.02 s step becomes 5 m/s, which contacts then feel.
        body->setWorldTransform(BodyFrame(b, p, q.normalized()));
        b.preVel = Vector3{}; // set after the step from the motion
    } else {
        WorldPose(rb->transform(), p, q, s);
        // lastPos and lastRot are what SyncOut left in the Transform, so a difference means that
        // something else moved the object.
        const bool moved = !Same(p, b.lastPos) || !Same(q, b.lastRot);
        if (moved && Finite(p)) Teleport(b, p, q);
        // Moved by the step rather than put there: drawn blended from where the last step left it.
        if (pend.hasMovePosition || pend.hasMoveRotation) {
            // A move may set just one part; the other keeps the Transform's value read above.
            if (pend.hasMovePosition) p = pend.movePosition;
            if (pend.hasMoveRotation) q = pend.moveRotation;
            if (Finite(p)) Place(b, p, q);
        }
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
            // Added without dividing by mass, so the value must arrive as a velocity change: (0,
            // 3, 0) adds 3 m/s upward. setLinearVelocity ignores the linear factor, so it is
            // multiplied in here to keep frozen axes still.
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
        // Bullet does not wake a sleeping body when forces or velocities are set on it.
        if (push) body->activate(true);
        if (pend.wake) body->activate(true);
        // Comes last, so a sleep request wins over a wake or push in the same step.
        if (pend.sleep) body->setActivationState(ISLAND_SLEEPING);
    }
    bool keepMove = b.kinematic && (pend.hasMovePosition || pend.hasMoveRotation);
    Vector3 mp = pend.movePosition;
    Quaternion mq = pend.moveRotation;
    bool hp = pend.hasMovePosition, hq = pend.hasMoveRotation;
    // Cleared so that each request counts for one step. A kinematic move is put back below because
    // SyncOut still needs its flags.
    pend = {};
    if (keepMove) { // written to the Transform after the step
        pend.movePosition = mp;
        pend.moveRotation = mq;
        pend.hasMovePosition = hp;
        pend.hasMoveRotation = hq;
    }
}

// Checks run from trigger flag and layer to shape, owner, scale and pose. Each path that calls
// Replace returns at once, because the collider is then placed afresh.
void PhysicsWorld::Impl::SyncCollider(ColliderRec& r) {
    Collider* c = r.col;
    if (c->isTrigger != r.trigger) return Replace(r);
    layersSeen[r.slot].layer = r.go->layer;
    // Keeps the shift below within 32 bits: layer 3 gives bit value 8, and layer 40 is treated as
    // 31.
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
        // Stored before Replace, so the next sync compares against the new shape.
        r.desc = d;
        return Replace(r);
    }
    // The key has to change whenever parent, scale or pose does, since a match skips all the
    // checks below.
    if (!r.hasShape || KeyUnchanged(r)) return;
    if (FindOwner(c) != (r.owner ? r.owner->rb : nullptr)) return Replace(r); // reparented
    BuildKey(r);
    Vector3 p, s;
    Quaternion q;
    ShapePose(r, p, q, s);
    // A new scale needs a new shape, whereas a new position or rotation only moves the existing
    // one.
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

// Copies the step's results to the Transforms and components, then handles broken joints and
// vehicles.
void PhysicsWorld::Impl::SyncOut(float dt) {
    // Parents first, so a child's world pose is written under its parent's new pose.
    auto& order = writeOrder;
    order.clear();
    for (auto& b : bodies) order.push_back({b->rb->transform()->parent() ? Depth(b->rb->transform()) : 0, b.get()});
    // When no body has a parent the order does not matter and the sort is skipped.
    if (order.size() > 1 && std::any_of(order.begin(), order.end(), [](auto& e) { return e.first > 0; }))
        std::stable_sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [depth, bp] : order) {
        BodyRec& b = *bp;
        Rigidbody* rb = b.rb;
        btRigidBody* body = b.body.get();
        if (b.kinematic) {
            auto& pend = rb->pending_;
            // Without a requested move the Transform is already the source of a kinematic pose, so
            // nothing is written back.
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
            // The former result becomes the start of the blend even if the new pose is not finite;
            // in that case both ends are equal and the body is drawn standing still.
            b.prevPos = b.stepPos;
            b.prevRot = b.stepRot;
            if (Finite(p)) {
                WritePose(rb->transform(), p, q);
                b.stepPos = p;
                b.stepRot = q;
            }
            // Read back from the Transform rather than copied from p, because the trip through a
            // parent's space can round. SyncBody compares against exactly this value.
            WorldPose(rb->transform(), b.lastPos, b.lastRot, s);
            for (ColliderRec* c : b.singles) {
                c->object->setWorldTransform(SingleTransform(*c));
                dyn.updateSingleAabb(c->object.get());
            }
        }
        // A body that did not move gets equal blend ends, so drawing does not replay its last
        // motion.
        if (b.kinematic || !body->isActive()) {
            b.prevPos = b.stepPos;
            b.prevRot = b.stepRot;
        }
        // Component and shadow get the same value, so the next SyncBody does not mistake the
        // result for a write by game code.
        rb->velocity = b.shadowVel = From(body->getLinearVelocity());
        rb->angularVelocity = b.shadowAngVel = From(body->getAngularVelocity());
    }
    for (auto& j : joints) {
        // Bullet disables a constraint once its impulse passes the breaking threshold, so a
        // disabled constraint marks a broken joint.
        if (!j->constraint || j->constraint->isEnabled()) continue;
        Joint* joint = j->ref.get();
        // Dropped before the handler runs, so the handler meets a joint that no longer holds its
        // bodies.
        DropConstraint(*j);
        if (!joint) continue;
        float force = joint->breakForce;
        if (joint->onJointBreak) Guarded("a joint break handler", [&] { joint->onJointBreak(force); });
        World& w = joint->gameObject()->world();
        w.Destroy(joint);
    }
    for (auto& v : vehicles) ReadVehicle(*v, dt);
}

// ---------------------------------------------------------------- smoothed drawing

void PhysicsWorld::Impl::Present(float fraction) {
    // Restores the simulated poses first, so the comparison and the saved values below never start
    // from a blended pose.
    Unpresent();
    drawnBodies.clear();
    bool nested = false;
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        Rigidbody* rb = b.ref.get();
        if (!rb || b.kinematic || rb->interpolation != RigidbodyInterpolation::Interpolate) continue;
        Transform* t = rb->transform();
        // Checked before any is moved: a blended parent would move its children's world poses.
        Vector3 p, s;
        Quaternion q;
        WorldPose(t, p, q, s);
        if (!Same(p, b.lastPos) || !Same(q, b.lastRot)) continue; // put there by code: drawn where it was put
        drawnBodies.push_back(&b);
        nested = nested || t->parent();
    }
    if (nested)
        std::stable_sort(drawnBodies.begin(), drawnBodies.end(), [](const BodyRec* x, const BodyRec* y) {
            // Parents are written first, because a child's local pose is worked out under its
            // parent's drawn pose.
            return Depth(x->rb->transform()) < Depth(y->rb->transform());
        });
    for (BodyRec* b : drawnBodies) {
        // `fraction` runs from the previous step's pose to the latest: 0.25 between x = 0 and x =
        // 2 draws at 0.5.
        const Vector3 p = Vector3::Lerp(b->prevPos, b->stepPos, fraction);
        const Quaternion q = Quaternion::Slerp(b->prevRot, b->stepRot, fraction);
        if (!Finite(p)) continue;
        Transform* t = b->rb->transform();
        b->simLocalPos = t->localPosition;
        b->simLocalRot = t->localRotation;
        WritePose(t, p, q);
        // Read back after writing, so Unpresent can tell a later change by game code from the
        // blended pose itself.
        b->drawnLocalPos = t->localPosition;
        b->drawnLocalRot = t->localRotation;
        b->drawn = true;
    }
}

void PhysicsWorld::Impl::Unpresent() {
    if (drawnBodies.empty()) return;
    // The simulated local values go back exactly, so nothing downstream sees a rounding of them. A
    // Transform changed while drawn keeps the change (the next step teleports the body there).
    for (BodyRec* b : drawnBodies) {
        if (!b->drawn) continue;
        b->drawn = false;
        Transform* t = b->rb->transform();
        if (!Same(t->localPosition, b->drawnLocalPos) || !Same(t->localRotation, b->drawnLocalRot)) continue;
        t->localPosition = b->simLocalPos;
        t->localRotation = b->simLocalRot;
    }
    drawnBodies.clear();
}

} // namespace engine
