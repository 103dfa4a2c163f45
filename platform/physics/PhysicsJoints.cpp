// Joints and raycast vehicles: constraints rebuilt when their bodies change, wheels cast against the world.
#include "platform/physics/detail/PhysicsImpl.h"

namespace engine {

// The world keeps only a raw pointer to the constraint, so it is taken out of the world before
// being freed. The captured frames and connectedSeen are left alone: when only a body's record was
// replaced, SyncJoint rebuilds with the old rest pose.
void PhysicsWorld::Impl::DropConstraint(JointRec& j) {
    if (j.constraint) {
        dyn.removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
    if (Joint* joint = j.ref.get()) joint->connectedNow_ = false;
}

// Leaves a constraint alone while it still matches both body records; otherwise drops it and
// builds a new one when both ends are ready. Every early return after the drop leaves the joint
// unconnected until a later call.
void PhysicsWorld::Impl::SyncJoint(JointRec& j, float dt) {
    Joint* joint = j.ref.get();
    if (!joint) return;
    Rigidbody* rbA = joint->GetComponent<Rigidbody>();
    Rigidbody* rbB = joint->connectedBody.get();
    BodyRec* a = Rec(rbA);
    BodyRec* b = Rec(rbB);
    bool& reconnect = joint->reconnect_;
    bool changed = rbB != j.connectedSeen || reconnect;
    if (j.constraint && (a != j.a || b != j.b || changed)) DropConstraint(j);
    if (!rbA) {
        if (!j.warned) Debug::LogError("physics: joint on '" + joint->gameObject()->name + "' has no Rigidbody");
        j.warned = true;
        return;
    }
    // A connected body without a record yet makes the joint wait rather than pin it to the world.
    // connectedSeen and reconnect are still unsettled at this point, so the next call sees the
    // same change again. A joint from a body to itself is never built.
    if (j.constraint || !a || (rbB && !b) || a == b) return;
    // Frames come from the current poses only the first time or after a reconnect. Taking them on
    // each rebuild would turn any drift into the new rest pose.
    if (!j.haveFrames || changed) {
        Vector3 pa, sa, pb, sb;
        Quaternion qa, qb;
        WorldPose(rbA->transform(), pa, qa, sa);
        btTransform worldA = To(pa, qa);
        btTransform local = btTransform::getIdentity();
        if (static_cast<int>(joint->kind()) == 1) {
            auto* h = static_cast<HingeJoint*>(joint);
            btVector3 axis = To(h->axis.normalized());
            if (axis.length2() < 1e-8f) axis = btVector3(1, 0, 0);
            btVector3 p, q;
            btPlaneSpace1(axis, p, q);
            // The columns are p, q and axis, because Bullet's hinge turns about the z axis of its
            // frame. For axis (0,1,0) they are (-1,0,0), (0,0,1) and (0,1,0), a right-handed set.
            local.setBasis(btMatrix3x3(p.x(), q.x(), axis.x(), p.y(), q.y(), axis.y(), p.z(), q.z(), axis.z()));
            local.setOrigin(To(Vector3::Scale(h->anchor, sa)));
        }
        j.frameA = local;
        btTransform worldB = btTransform::getIdentity();
        if (rbB) {
            WorldPose(rbB->transform(), pb, qb, sb);
            worldB = To(pb, qb);
        }
        // The same joint frame seen from B, so both ends coincide at capture. With A at x=3,
        // anchor x=1 and B at x=5, all unrotated, the frame sits at x=4 and B holds x=-1. Without
        // a connected body this is simply the world pose.
        j.frameB = worldB.inverse() * worldA * local;
        j.haveFrames = true;
    }
    j.connectedSeen = rbB;
    reconnect = false;
    // Frames are stored from the object's origin while Bullet measures from the centre of mass.
    // With com at y=0.5, an anchor at y=1 becomes y=0.5.
    btTransform fa = btTransform(btQuaternion::getIdentity(), To(-a->com)) * j.frameA;
    btTransform fb = b ? btTransform(btQuaternion::getIdentity(), To(-b->com)) * j.frameB : j.frameB;
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    if (static_cast<int>(joint->kind()) == 1) {
        auto* h = static_cast<HingeJoint*>(joint);
        auto hinge = std::make_unique<btHingeConstraint>(*a->body, bodyB, fa, fb, false);
        if (h->useLimits)
            hinge->setLimit(h->limits.min * Mathf::Deg2Rad, h->limits.max * Mathf::Deg2Rad);
        j.constraint = std::move(hinge);
    } else {
        j.constraint = std::make_unique<btFixedConstraint>(*a->body, bodyB, fa, fb);
    }
    // Bullet compares an impulse, so force is multiplied by the step: 100 at dt 0.02 gives 2. A
    // non-finite force leaves Bullet's default threshold. The value is fixed until the constraint
    // is rebuilt.
    if (std::isfinite(joint->breakForce)) j.constraint->setBreakingImpulseThreshold(std::max(joint->breakForce, 0.f) * dt);
    dyn.addConstraint(j.constraint.get(), !joint->enableCollision);
    // A sleeping body would not react to the new constraint.
    a->body->activate(true);
    if (b) b->body->activate(true);
    j.a = a;
    j.b = b;
    joint->connectedNow_ = true;
}

void PhysicsWorld::Impl::DropVehicle(VehicleRec& v) {
    v.bt.reset();
    v.chassis = nullptr;
}

// Rebuilds the Bullet vehicle when the chassis record or the wheel list changes, then pushes all
// settings on every call, so tuning a wheel needs no rebuild. castRay reads v.chassis, so it is
// set before any ray is cast.
void PhysicsWorld::Impl::SyncVehicle(VehicleRec& v, float dt) {
    RaycastVehicle* rv = v.vehicle;
    BodyRec* chassis = Rec(rv->chassis());
    if (chassis && chassis->kinematic) chassis = nullptr; // a parked, kinematic chassis has no wheels
    bool& changed = rv->wheelsChanged_;
    if (v.bt && (v.chassis != chassis || changed)) DropVehicle(v);
    auto& wheels = rv->wheels_;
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
        // Bullet wants centimetres here: 0.3 becomes 30.
        info.m_maxSuspensionTravelCm = std::max(s.maxSuspensionTravel, 0.f) * 100.f;
        info.m_suspensionStiffness = s.suspensionStiffness;
        info.m_wheelsDampingCompression = s.dampingCompression;
        info.m_wheelsDampingRelaxation = s.dampingRelaxation;
        info.m_frictionSlip = s.frictionSlip;
        info.m_rollInfluence = s.rollInfluence;
        info.m_maxSuspensionForce = 1e9f;
        v.bt->applyEngineForce(std::isfinite(w.engineForce) ? w.engineForce : 0.f, i);
        // Bullet scales engine force by the step itself but takes the brake as an impulse, hence
        // dt here: 500 at 0.02 gives 10.
        v.bt->setBrake(std::isfinite(w.brake) ? std::max(w.brake, 0.f) * dt : 0.f, i);
        v.bt->setSteeringValue(std::isfinite(w.steering) ? w.steering * Mathf::Deg2Rad : 0.f, i);
        driven |= w.engineForce != 0.f || w.steering != 0.f;
    }
    if (driven) chassis->body->activate(true);
    // Wheels push before the step, as gravity pulls in it: a vehicle at rest reads a still
    // velocity afterwards instead of the pending suspension impulse.
    v.groundHits.clear();
    // Casts one ray per wheel in index order, and castRay appends one entry each time, so
    // groundHits[i] belongs to wheel i.
    v.bt->updateVehicle(dt);
}

void PhysicsWorld::Impl::ReadVehicle(VehicleRec& v, float dt) {
    if (!v.bt) return;
    auto& wheels = v.vehicle->wheels_;
    // The wheel list may have changed since the vehicle was built, so both counts bound the loop.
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
        // Wrapped into one turn: 7 radians is about 401 degrees and reads as 41.
        st.spinDegrees = Mathf::Repeat(info.m_rotation * Mathf::Rad2Deg, 360.f);
        // The angle turned in the last update over its time, in radians per second: 0.4 at dt 0.02
        // is 20.
        st.angularVelocity = dt > 0.f ? info.m_deltaRotation / dt : 0.f;
    }
}

namespace {

struct WheelRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    BodyRec* chassis;
    WheelRayCallback(const btVector3& f, const btVector3& t, BodyRec* c) : ClosestRayResultCallback(f, t), chassis(c) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        switch (KindOf(o)) {
        case ProxyKind::Body: {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            // A body is filtered as a whole by the union of its colliders' layers, not by the part
            // the ray meets.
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

// Null tells Bullet the wheel is in the air. With a chassis present, hit or miss adds exactly one
// groundHits entry, which ReadVehicle relies on.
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
    // A collider's own object is no rigid body, so upcast gives null; the fixed body stands in, or
    // Bullet would take the hit for a miss.
    return body ? body : &btTypedConstraint::getFixedBody();
}

} // namespace engine
