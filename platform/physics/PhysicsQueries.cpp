// Ray casts and overlap tests against the world, with the layer mask and trigger rule applied.
#include <optional>

#include "platform/physics/detail/PhysicsImpl.h"

namespace engine {
namespace {

// Where a ray from `from` to `to` (world) first enters a box or sphere placed at `xf`, as a fraction
// of the ray, with the world normal there. Missed, or started inside: false (as Bullet's convex cast,
// which reports no hit from inside). `known` is false for other shapes.
bool RayPrimitive(const btCollisionShape* shape, const btTransform& xf, const btVector3& from, const btVector3& to,
                  bool& known, btScalar& fraction, btVector3& normal) {
    // Set up front so that an exact miss still counts as handled and process does not ask Bullet
    // again.
    known = true;
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        // The ray is moved into the box's own space. The transform is rigid, so a fraction along
        // the local ray is also the fraction along the world ray.
        const btVector3 o = xf.invXform(from), d = xf.invXform(to) - o;
        // Slab test: each axis narrows the stretch [enter, leave] in which the ray is between that
        // pair of faces. With half extent 1 and a ray from x=-5 to x=5, t0 is 0.4 and t1 is 0.6,
        // so the hit is at 0.4 with normal (-1,0,0). Starting from 0 and 1 rules out faces behind
        // the start or past the end.
        btScalar enter = 0, leave = 1;
        int axis = -1;
        btScalar side = 0;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: dividing would blow up, and the ray is either
            // outside them for its whole length or not limited by them.
            if (std::fabs(d[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            const btScalar inv = 1 / d[i];
            btScalar t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
            // The ray enters by the negative face unless it runs down the axis; then the two
            // crossings swap and the normal points the positive way.
            btScalar s = -1;
            if (t0 > t1) std::swap(t0, t1), s = 1;
            if (t0 > enter) enter = t0, axis = i, side = s;
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        if (axis < 0) return false; // started inside
        btVector3 n(0, 0, 0);
        n[axis] = side;
        fraction = enter;
        normal = xf.getBasis() * n;
        return true;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        const btVector3 o = from - xf.getOrigin(), d = to - from;
        // Solves a*t*t + 2*b*t + c = 0 for the distance to the centre being r. For radius 1 at the
        // origin and a ray from x=-5 to x=5: a=100, b=-50, c=24, disc=100, so t = (50 - 10) / 100
        // = 0.4.
        const btScalar a = d.length2(), b = o.dot(d), c = o.length2() - r * r;
        if (c <= 0 || a <= 0) return false; // started inside, or no ray
        const btScalar disc = b * b - a * c;
        if (disc < 0) return false;
        // The smaller root is the entry. The start is outside, so both roots share a sign, and a
        // negative one means the sphere lies behind the ray.
        const btScalar t = (-b - std::sqrt(disc)) / a;
        if (t < 0 || t > 1) return false;
        fraction = t;
        // The hit point measured from the centre has length r, so dividing by r makes it a unit
        // vector.
        normal = (o + d * t) / r;
        return true;
    }
    default: known = false; return false;
    }
}

// The broadphase walk of a query ray. Boxes and spheres, alone or as the parts of a body, are met
// exactly here (Bullet's general convex cast costs a hundred times more); other shapes go to Bullet.
struct QueryRay final : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromT, toT;
    // Held by reference: the collector must outlive the walk, and its closest fraction is read
    // afresh at each object.
    btCollisionWorld::RayResultCallback& cb;

    QueryRay(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& c) : from(f), to(t), cb(c) {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
        // These base class fields are what the broadphase reads to test bounds, and RaycastFan
        // passes the same ones to btRayAabb2. The direction is normalized, so m_lambda_max is the
        // ray's length and bounds are tested in distance, not in fractions.
        const btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(t - f);
    }

    // Passes an exact hit on in the form Bullet's own cast would use: a compound's child index
    // travels as m_triangleIndex, and -1 means no shape info at all.
    void Report(const btCollisionObject* o, int part, btScalar fraction, const btVector3& normal) {
        if (fraction >= cb.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = part;
        btCollisionWorld::LocalRayResult r(o, part >= 0 ? &info : nullptr, normal, fraction);
        // True says the normal is already in world space; otherwise it would be rotated by the
        // object again.
        cb.addSingleResult(r, true);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the very start.
        if (cb.m_closestHitFraction == 0) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& xf = o->getWorldTransform();
        bool known = false;
        btScalar fraction = 1;
        btVector3 normal;
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            const int n = compound->getNumChildShapes();
            // Children are tried one after another, so bigger compounds are left to Bullet, which
            // can skip children by their bounds. One child of another shape also sends the whole
            // compound there, so no part is tested twice. An empty compound counts as simple and
            // is just passed over.
            bool simple = n <= 16;
            for (int i = 0; simple && i < n; ++i) {
                const int type = compound->getChildShape(i)->getShapeType();
                simple = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
            }
            if (simple) {
                for (int i = 0; i < n; ++i)
                    if (RayPrimitive(compound->getChildShape(i), xf * compound->getChildTransform(i), from, to, known,
                                     fraction, normal))
                        Report(o, i, fraction, normal);
                return true;
            }
        } else if (RayPrimitive(shape, xf, from, to, known, fraction, normal)) {
            Report(o, -1, fraction, normal);
            return true;
        }
        // Reached with known true only after an exact miss, which is final. A compound that was
        // not simple never called RayPrimitive, so known is still false and Bullet gets it.
        if (!known) btCollisionWorld::rayTestSingle(fromT, toT, o, shape, xf, cb);
        return true;
    }
};

} // namespace

// Turns a fraction along from-to into a public hit, so it must be given the same ends the ray was
// cast with. The triangle fields stay at -1 and zero unless the hit is on a concave mesh with an
// object of its own.
void PhysicsWorld::Impl::FillHit(RaycastHit& out, ColliderRec* r, const btVector3& from, const btVector3& to, float fraction,
             const btVector3& normal, int triangle) const {
    btVector3 p = from.lerp(to, fraction);
    out.point = From(p);
    // A zero normal is passed through, as normalizing it would divide by zero.
    out.normal = From(normal.length2() > 0 ? normal.normalized() : normal);
    out.distance = (to - from).length() * fraction;
    out.collider = r->col;
    out.rigidbody = r->owner ? r->owner->rb : nullptr;
    out.transform = r->col->transform();
    out.triangleIndex = -1;
    out.textureCoord = {};
    out.barycentricCoordinate = {};
    // Colliders inside a compound have no object, so a child index is not taken for a triangle
    // here. The size test covers the last corner: with 6 indices, triangle 1 ends at 5 and passes,
    // triangle 2 would need 8.
    if (r->object && r->mesh && !r->desc.convex && triangle >= 0 &&
        static_cast<size_t>(triangle) * 3 + 2 < r->mesh->indices.size()) {
        // Weights of the triangle's corners at the hit, in the shape's own (scaled) space.
        btVector3 local = r->object->getWorldTransform().invXform(p);
        const auto& pos = r->mesh->positions;
        const auto& idx = r->mesh->indices;
        // MeshData holds unscaled positions, so the corners get the same absolute scale BuildMesh
        // gave the shape.
        btVector3 sc = To(Abs(r->scale));
        btVector3 v[3];
        for (int k = 0; k < 3; ++k) {
            size_t vi = static_cast<size_t>(idx[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)]) * 3;
            v[k] = btVector3(pos[vi], pos[vi + 1], pos[vi + 2]) * sc;
        }
        // Solves for the weights by dot products. For corners (0,0,0), (1,0,0), (0,1,0) and a hit
        // at (0.25,0.5,0), den is 1, bv 0.25, bw 0.5 and bu the remaining 0.25. A triangle with no
        // area has den near zero and keeps index -1.
        btVector3 e0 = v[1] - v[0], e1 = v[2] - v[0], e2 = local - v[0];
        btScalar d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
        btScalar den = d00 * d11 - d01 * d01;
        if (std::fabs(den) > 1e-20f) {
            btScalar bv = (d11 * d20 - d01 * d21) / den;
            btScalar bw = (d00 * d21 - d01 * d20) / den;
            btScalar bu = 1.f - bv - bw;
            out.triangleIndex = triangle;
            out.barycentricCoordinate = {bu, bv, bw};
            // BuildMesh keeps uv only with one entry per vertex, so a vertex index is in range
            // here.
            if (!r->mesh->uv.empty()) {
                const auto& uv = r->mesh->uv;
                auto at = [&](int k) { return uv[static_cast<size_t>(idx[static_cast<size_t>(triangle) * 3 + static_cast<size_t>(k)])]; };
                out.textureCoord = at(0) * bu + at(1) * bv + at(2) * bw;
            }
        }
    }
}

// Writes the ray's ends only when it returns true. NaN needs its own test because it would slip
// past the comparison with zero; infinity is allowed and cut to kMaxRayLength, which keeps the end
// point finite.
bool PhysicsWorld::Impl::PrepareRay(Vector3 origin, Vector3 direction, float maxDistance, btVector3& from, btVector3& to) const {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0.f) return false;
    Vector3 d = direction.normalized();
    if (d.sqrMagnitude() == 0.f) return false;
    float len = std::min(maxDistance, kMaxRayLength);
    from = To(origin);
    to = To(origin + d * len);
    return true;
}

// Fills `cb` for a ray query and casts it; false (and nothing cast) for a ray that cannot hit.
bool PhysicsWorld::Impl::CastRay(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction query,
             bool all, RayCollector& cb) {
    if (!PrepareRay(origin, direction, maxDistance, cb.from, cb.to)) return false;
    cb.impl = this;
    cb.mask = layerMask;
    cb.triggers = HitTriggers(query);
    cb.all = all;
    // Built after PrepareRay has filled the ends, since the constructor derives the direction
    // fields from them.
    QueryRay ray(cb.from, cb.to, cb);
    broadphase.rayTest(cb.from, cb.to, ray);
    return true;
}

// Counts on the collector keeping the nearest hit in found[0] when `all` is false. `hit` may be
// null when only the yes or no matters, and on a miss it is left untouched.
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
    // Sorted before duplicates are dropped, because the loop keeps the first entry of each
    // collider; a ray can cross several triangles of one mesh.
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

// Casts up to eight rays from one origin with a single broadphase query over the box around them
// all, instead of one walk per ray. Each ray keeps its own collector, so its closest hit shortens
// no other ray.
void PhysicsWorld::RaycastFan(Vector3 origin, std::span<FanRay> rays, int layerMask, QueryTriggerInteraction query) {
    constexpr size_t kMost = 8;
    if (rays.size() > kMost) { // a wide fan: one ray at a time
        for (FanRay& r : rays) r.hit = Raycast(origin, r.direction, &r.result, r.maxDistance, layerMask, query);
        return;
    }
    Impl::RayCollector cbs[kMost];
    // An entry stays empty for a ray PrepareRay refused, and the loops below skip it. The walks
    // refer to the collectors in cbs, which are declared first and so outlive them.
    std::optional<QueryRay> walks[kMost];
    // The box starts inside out so that the first ray's ends replace every bound.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (size_t i = 0; i < rays.size(); ++i) {
        rays[i].hit = false;
        Impl::RayCollector& cb = cbs[i];
        if (!impl_->PrepareRay(origin, rays[i].direction, rays[i].maxDistance, cb.from, cb.to)) continue;
        cb.impl = impl_.get();
        cb.mask = layerMask;
        cb.triggers = Impl::HitTriggers(query);
        cb.all = false;
        walks[i].emplace(cb.from, cb.to, cb);
        // Rays from the origin to (10,0,0) and (0,0,10) give a box from (0,0,0) to (10,0,10).
        lo.setMin(cb.from), lo.setMin(cb.to), hi.setMax(cb.from), hi.setMax(cb.to);
        any = true;
    }
    if (!any) return;
    // Each object in the box goes to the rays that pass through its bounds, the test the ray walk
    // makes, so every ray meets what its own walk would have met.
    struct Walk final : btBroadphaseAabbCallback {
        std::optional<QueryRay>* walks;
        size_t count;
        bool process(const btBroadphaseProxy* proxy) override {
            const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
            for (size_t i = 0; i < count; ++i) {
                if (!walks[i]) continue;
                QueryRay& ray = *walks[i];
                btScalar enter = 0;
                // The shared box also holds objects far from a given ray, so bounds are tested per
                // ray before the costlier process.
                if (ray.cb.m_closestHitFraction == 0 ||
                    !btRayAabb2(ray.from, ray.m_rayDirectionInverse, ray.m_signs, bounds, enter, 0, ray.m_lambda_max))
                    continue;
                ray.process(proxy);
            }
            return true;
        }
    } walk;
    walk.walks = walks;
    walk.count = rays.size();
    impl_->broadphase.aabbTest(lo, hi, walk);
    for (size_t i = 0; i < rays.size(); ++i) {
        const Impl::RayCollector& cb = cbs[i];
        if (!walks[i] || cb.found.empty()) continue;
        const auto& r = cb.found[0];
        rays[i].hit = true;
        impl_->FillHit(rays[i].result, r.rec, cb.from, cb.to, r.fraction, r.normal, r.triangle);
    }
}

// Asks Bullet for contacts between a temporary sphere and the world, then lists each collider
// once. The sphere is never added to the world, so it can live on the stack.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 position, float radius, int layerMask,
                                                   QueryTriggerInteraction query) {
    std::vector<Collider*> out;
    if (!Finite(position) || !std::isfinite(radius) || radius < 0.f) return out;
    // A zero radius is a valid point query and gets the smallest usable sphere.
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
            // Sorts out whole objects first; addSingleResult checks the collider again, since
            // parts of one body may differ in layer.
            return impl->ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet can also report pairs that are close but apart, with a positive distance.
            // Only overlap, or a gap of up to 1e-4, counts.
            if (cp.getDistance() > 1e-4f) return 0;
            // The probe may come as either side of the pair, and the index wanted is the one on
            // the other side.
            bool probeIs0 = w0->getCollisionObject() == probe;
            const btCollisionObject* o = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            int index = probeIs0 ? i1 : i0;
            // The index names a child only for a body. On a collider's own object it could be a
            // triangle number, so -1 is passed instead.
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
    // One collider can give several contact points; the first keeps its place in the result.
    std::unordered_set<ColliderRec*> seen;
    for (ColliderRec* r : cb.found)
        if (seen.insert(r).second) out.push_back(r->col);
    return out;
}

} // namespace engine
