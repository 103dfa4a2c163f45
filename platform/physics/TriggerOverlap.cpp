/*
 * Answers whether trigger pairs overlap without computing real contacts. The dispatcher chooses
 * this path when one object has no contact response and both shapes are boxes, spheres or flat
 * compounds of them; other pairs go to Bullet's own algorithms. The algorithm splits both sides
 * into parts, tests the parts against each other and keeps one manifold per overlapping pair of
 * parts. A manifold lives from step to step while its parts overlap, and goes back to the
 * dispatcher once they separate or the algorithm is destroyed.
 */
#include "platform/physics/detail/TriggerOverlap.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include <cmath>
#include <new>

namespace engine::bt {
namespace {

bool Simple(const btCollisionShape* s) {
    int t = s->getShapeType();
    return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE;
}

// Looks only one level into a compound, so a compound nested in another is refused. ForParts and
// Overlap rely on this: whatever is not a sphere gets cast to a box. An empty compound passes and
// simply yields no parts.
bool Supported(const btCollisionShape* s) {
    if (Simple(s)) return true;
    if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    auto* c = static_cast<const btCompoundShape*>(s);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (!Simple(c->getChildShape(i))) return false;
    return true;
}

struct Part {
    const btCollisionShape* shape;
    btTransform t;
    int index;
};

template <class F>
void ForParts(const btCollisionObjectWrapper* w, F&& f) {
    const btCollisionShape* s = w->getCollisionShape();
    if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* c = static_cast<const btCompoundShape*>(s);
        for (int i = 0; i < c->getNumChildShapes(); ++i)
            f(Part{c->getChildShape(i), w->getWorldTransform() * c->getChildTransform(i), i});
    } else {
        // A lone shape keeps the wrapper's index, while compound children use their position in
        // the compound.
        f(Part{s, w->getWorldTransform(), w->m_index});
    }
}

// Touching counts as overlap: two spheres of radius 0.5 with centres 1 apart give 1 <= 1, which is
// true. Comparing squares avoids a square root.
bool Overlap(const Part& a, const Part& b) {
    int ta = a.shape->getShapeType(), tb = b.shape->getShapeType();
    if (ta == SPHERE_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE) {
        btScalar r = static_cast<const btSphereShape*>(a.shape)->getRadius() +
                     static_cast<const btSphereShape*>(b.shape)->getRadius();
        return (a.t.getOrigin() - b.t.getOrigin()).length2() <= r * r;
    }
    if (ta == SPHERE_SHAPE_PROXYTYPE)
        return SphereBoxOverlap(static_cast<const btSphereShape*>(a.shape)->getRadius(), a.t.getOrigin(),
                                *static_cast<const btBoxShape*>(b.shape), b.t);
    if (tb == SPHERE_SHAPE_PROXYTYPE)
        return SphereBoxOverlap(static_cast<const btSphereShape*>(b.shape)->getRadius(), b.t.getOrigin(),
                                *static_cast<const btBoxShape*>(a.shape), a.t);
    return BoxesOverlap(*static_cast<const btBoxShape*>(a.shape), a.t, *static_cast<const btBoxShape*>(b.shape), b.t);
}

class TriggerOverlapAlgorithm final : public btCollisionAlgorithm {
public:
    explicit TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
    ~TriggerOverlapAlgorithm() override {
        for (int i = 0; i < touching_.size(); ++i) m_dispatcher->releaseManifold(touching_[i].manifold);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                          btManifoldResult*) override {
        // Mark and sweep: entries not marked again by the loops below have stopped overlapping and
        // are released at the end.
        for (int i = 0; i < touching_.size(); ++i) touching_[i].seen = false;
        ForParts(w0, [&](const Part& a) {
            ForParts(w1, [&](const Part& b) {
                // Parts on layers that do not collide are left alone, as in Bullet's compounds.
                if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(a.shape, b.shape)) return;
                if (!Overlap(a, b)) return;
                // The reference stays valid only until the next Find, which may grow the array.
                Touch& t = Find(w0->getCollisionObject(), w1->getCollisionObject(), a.index, b.index);
                t.seen = true;
                // A reused manifold still holds last step's point; clearing it leaves exactly one.
                t.manifold->clearManifold();
                // The normal is a fixed placeholder. The distance is slightly negative so that a
                // reader wanting contacts at or below zero distance accepts the point.
                btManifoldPoint pt(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), btScalar(-1e-3));
                pt.m_positionWorldOnA = a.t.getOrigin();
                pt.m_positionWorldOnB = b.t.getOrigin();
                pt.m_index0 = a.index;
                pt.m_index1 = b.index;
                t.manifold->addManifoldPoint(pt, true);
            });
        });
        // Going backwards makes swap-and-pop work: the entry moved into slot i comes from the end
        // and has already been checked.
        for (int i = touching_.size() - 1; i >= 0; --i)
            if (!touching_[i].seen) {
                m_dispatcher->releaseManifold(touching_[i].manifold);
                touching_.swap(i, touching_.size() - 1);
                touching_.pop_back();
            }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of 1 means the motion is not cut short.
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& out) override {
        for (int i = 0; i < touching_.size(); ++i) out.push_back(touching_[i].manifold);
    }

private:
    struct Touch {
        int a, b;
        btPersistentManifold* manifold;
        bool seen;
    };
    // The key is ordered, a from the first object and b from the second. A new entry starts
    // unseen, so the caller has to mark it or the sweep drops it.
    Touch& Find(const btCollisionObject* o0, const btCollisionObject* o1, int a, int b) {
        for (int i = 0; i < touching_.size(); ++i)
            if (touching_[i].a == a && touching_[i].b == b) return touching_[i];
        touching_.push_back(Touch{a, b, m_dispatcher->getNewManifold(o0, o1), false});
        return touching_[touching_.size() - 1];
    }
    btAlignedObjectArray<Touch> touching_;
};

} // namespace

btCollisionAlgorithm* TriggerAwareDispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                            const btCollisionObjectWrapper* b,
                                                            btPersistentManifold* shared,
                                                            ebtDispatcherQueryType type) {
    bool trigger = !a->getCollisionObject()->hasContactResponse() || !b->getCollisionObject()->hasContactResponse();
    // Closest-point queries need true distances, so only contact-point requests are taken over.
    if (type == BT_CONTACT_POINT_ALGORITHMS && trigger && Supported(a->getCollisionShape()) &&
        Supported(b->getCollisionShape())) {
        btCollisionAlgorithmConstructionInfo ci;
        ci.m_dispatcher1 = this;
        ci.m_manifold = shared;
        // Bullet destroys algorithms in place and returns their memory to the dispatcher, so the
        // storage must come from there.
        void* mem = allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
        return new (mem) TriggerOverlapAlgorithm(ci);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
}

// Clamps the centre to the box in the box's own frame to find the nearest point. With half extents
// 1, radius 1 and centre (2, 0, 0), that point is (1, 0, 0) and 1 <= 1 overlaps. A centre inside
// the box gives distance zero.
bool SphereBoxOverlap(btScalar radius, const btVector3& centre, const btBoxShape& box, const btTransform& tb) {
    btVector3 local = tb.invXform(centre);
    btVector3 h = box.getHalfExtentsWithMargin();
    btVector3 closest(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                      btClamped(local.z(), -h.z(), h.z()));
    return (local - closest).length2() <= radius * radius;
}

// Separating axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge cross products.
bool BoxesOverlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
    const btVector3 ea = a.getHalfExtentsWithMargin(), eb = b.getHalfExtentsWithMargin();
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    // B's axes in A's frame, and the centre offset in A's frame.
    btMatrix3x3 R = A.transposeTimes(B);
    btVector3 t = A.transpose() * (tb.getOrigin() - ta.getOrigin());
    const btScalar eps = btScalar(1e-6);
    btMatrix3x3 absR;
    // Parallel edges have a cross product near zero, where rounding alone could seem to separate
    // the boxes. The small term prevents that, at the price of reporting a hit across a minute
    // gap.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) absR[i][j] = std::fabs(R[i][j]) + eps;
    for (int i = 0; i < 3; ++i) {
        btScalar rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        btScalar ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        // Projects the centre offset onto B's axis j, since t is held in A's frame.
        btScalar d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(d) > ra + eb[j]) return false;
    }
    // The axis is A's i crossed with B's j. It is not normalised, which is harmless because the
    // distance and both radii scale alike.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            btScalar ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            btScalar rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            btScalar d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(d) > ra + rb) return false;
        }
    }
    return true;
}

} // namespace engine::bt
