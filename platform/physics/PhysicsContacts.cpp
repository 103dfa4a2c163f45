// Pair filtering, contact pairs tracked across steps, and trigger and collision events delivered to objects.
#include "platform/physics/detail/PhysicsImpl.h"

namespace engine {

// Decides whether two Bullet objects may form a pair at all. It judges whole objects; PairFor
// applies the rules again to single colliders, since the parts of one compound can differ in
// layer.
bool PhysicsWorld::Impl::ShouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    ProxyKind k0 = KindOf(o0), k1 = KindOf(o1);
    // Objects without a known kind are let through here, and CollectContacts ignores them later.
    if (k0 == ProxyKind::None || k1 == ProxyKind::None) return true;
    BodyRec* b0 = OwnerOfObject(o0);
    BodyRec* b1 = OwnerOfObject(o1);
    if (!b0 && !b1) return false; // two static colliders never meet
    if (b0 == b1) return false;   // parts of one body
    PairFilter f0 = PairFilterOf(o0, k0, b0), f1 = PairFilterOf(o1, k1, b1);
    // Both sides must accept each other, so one refusing mask is enough to reject the pair.
    if (!(f0.mask & f1.bits) || !(f1.mask & f0.bits)) return false;
    if (f0.trigger || f1.trigger) return true;
    bool dyn0 = b0 && !b0->kinematic, dyn1 = b1 && !b1->kinematic;
    // Solid contact needs at least one dynamic body; triggers have already passed without one.
    return dyn0 || dyn1;
}

void PhysicsWorld::Impl::AddContact(PairHit& h, const btManifoldPoint& pt, bool aIsBody0) {
    ContactPoint cp;
    cp.point = From((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    Vector3 n = From(pt.m_normalWorldOnB); // from body1 toward body0
    // The stored normal points from b toward a, whichever order Bullet used. With a as body 1, an
    // upward Bullet normal (0, 1, 0) is stored as (0, -1, 0).
    cp.normal = aIsBody0 ? n : -n;
    cp.separation = pt.getDistance();
    cp.thisCollider = h.a->col;
    cp.otherCollider = h.b->col;
    h.contacts.push_back(cp);
    // Sums only the impulse along the normal; friction is not included.
    h.impulse += cp.normal * pt.getAppliedImpulse();
}

void PhysicsWorld::Impl::CollectContacts() {
    // Advanced once per collection; enter, stay and exit are told apart by comparing `seen` with
    // this number.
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
        // One manifold between compounds can hold points of several collider pairs. Runs of points
        // from the same pair reuse `hit` and save a lookup.
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            ColliderRec* c0 = ColliderAt(o0, pt.m_index0);
            ColliderRec* c1 = ColliderAt(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0 != lastA || c1 != lastB) {
                lastA = c0;
                lastB = c1;
                // PairFor may grow `hits` and move its elements, so the pointer is fetched anew
                // whenever the pair changes.
                hit = PairFor(c0, c1);
            }
            if (!hit) continue;
            if (hit->trigger) {
                // Bullet also reports points slightly apart. A trigger needs real overlap, while
                // for solid pairs any reported point counts as touching.
                if (pt.getDistance() <= 0.f) hit->touching = true;
            } else {
                hit->touching = true;
                AddContact(*hit, pt, hit->a == c0);
            }
        }
    }
}

// This step's record for a pair, or null when the pair raises no events.
PairHit* PhysicsWorld::Impl::PairFor(ColliderRec* c0, ColliderRec* c1) {
    if (!c0->owner && !c1->owner) return nullptr;
    if (c0->owner == c1->owner) return nullptr;
    if (!LayersCollide(c0->layer, c1->layer)) return nullptr;
    bool trigger = c0->trigger || c1->trigger;
    if (!trigger) {
        bool dyn0 = c0->owner && !c0->owner->kinematic, dyn1 = c1->owner && !c1->owner->kinematic;
        if (!dyn0 && !dyn1) return nullptr;
    }
    // Ordering by address gives a pair the same key whichever collider Bullet lists first.
    ColliderRec* a = c0 < c1 ? c0 : c1;
    ColliderRec* b = c0 < c1 ? c1 : c0;
    auto [it, inserted] = pairs.try_emplace(PairKey{a, b}, PairState{a, b, trigger});
    PairState& st = it->second;
    // Another manifold already opened a record for this pair in this step, so its contacts are
    // added to that one.
    if (st.hit >= 0) return &hits[static_cast<size_t>(st.hit)];
    PairHit h;
    h.a = a;
    h.b = b;
    h.trigger = trigger;
    // A pair enters when it is new, missed a step or changed between trigger and solid. Last seen
    // at step 7, it stays at step 8 but enters at step 9.
    h.enter = inserted || st.seen + 1 < stepCount || st.trigger != trigger;
    st.trigger = trigger;
    st.hit = static_cast<int>(hits.size());
    hits.push_back(std::move(h));
    // `seen` is set once the pair proves to touch, in BuildEvents.
    return &hits.back();
}

// Builds the report as one side sees it. The hit is stored from a's view, so for b the impulse,
// the normals and the two collider pointers are swapped round.
Collision PhysicsWorld::Impl::MakeReport(const PairHit& h, bool fromA) {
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

// Stores references with serials instead of records, so Deliver can tell when a collider was
// removed in between.
void PhysicsWorld::Impl::Queue(EventType t, ColliderRec* self, ColliderRec* other, int report) {
    events.push_back({t, self->ref, other->ref, self->serial, other->serial, report});
}

// Turns hits into enter and stay events, then walks the tracked pairs for those not touched in
// this step, which get exit events and are forgotten. `hit` is reset because its index is valid
// for one step only.
void PhysicsWorld::Impl::BuildEvents() {
    events.clear();
    reports.clear();
    for (PairHit& h : hits) {
        auto it = pairs.find(PairKey{h.a, h.b});
        // The pair may have been erased by RemoveCollider since the contacts were collected.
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
            // Events refer to reports by index, because the vector may reallocate while it grows.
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
        // A `seen` of 0 means the pair came close but never touched. It had no enter event, so it
        // gets no exit either.
        if (st.seen != 0) {
            if (st.trigger) {
                Queue(EventType::TriggerExit, st.a, st.b, -1);
                Queue(EventType::TriggerExit, st.b, st.a, -1);
            } else {
                // An exit report has no contacts and zero impulse, but still carries the relative
                // velocity.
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

void PhysicsWorld::Impl::SendTo(GameObject* go, const Event& e, const Collision* report) {
    if (!go || !go->activeInHierarchy()) return;
    Collider* other = e.other.get();
    auto& comps = go->components();
    // Goes by index and reads the size anew each round, so a handler that adds components does not
    // invalidate the loop position.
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

void PhysicsWorld::Impl::Deliver() {
    delivering = true;
    // Handlers may add or remove colliders; the lists are ours to keep until the next step.
    std::vector<Event> batch;
    batch.swap(events);
    std::vector<Collision> batchReports;
    batchReports.swap(reports);
    for (const Event& e : batch) {
        // An earlier handler in the batch may have removed either collider; its remaining events
        // are then skipped.
        if (!Live(e.self, e.selfSerial) || !Live(e.other, e.otherSerial)) continue;
        Collider* me = e.self.get();
        const Collision* report = e.collision >= 0 ? &batchReports[static_cast<size_t>(e.collision)] : nullptr;
        GameObject* own = me->gameObject();
        SendTo(own, e, report);
        // Checked again, because the handlers just called may have removed one of the two.
        if (!Live(e.self, e.selfSerial) || !Live(e.other, e.otherSerial)) continue;
        ColliderRec* r = Rec(me);
        // A collider on a child object also reports to the object holding the Rigidbody; when both
        // are the same object it is told once.
        if (r->owner && r->owner->rb->gameObject() != own) SendTo(r->owner->rb->gameObject(), e, report);
    }
    delivering = false;
}

} // namespace engine
