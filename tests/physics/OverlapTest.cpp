/*
 * Checks the trigger overlap routines in two ways: directly, against Bullet's own closest-distance
 * query on random shapes, and in a running scene, by driving a body with several colliders through
 * a static trigger. The first test needs no world and passes bare shapes and transforms to the bt
 * functions. The second builds its objects through the fixture, steps the world, then counts what
 * the recorders on both sides have logged.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <random>

#include "PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/Bullet.h"
#include "platform/physics/detail/TriggerOverlap.h"

namespace physics_test {
namespace {

// Bullet's exact distance query (boxes without rounding margin) says how far apart two shapes are;
// the trigger overlap tests must agree with it wherever the answer is clear.
btScalar GjkDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    // Overlapping shapes give a negative distance, the penetration depth found through the EPA
    // solver. No result counts as very far apart, so the test below reads it as a clear miss.
    return out.m_hasResult ? out.m_distance : BT_LARGE_FLOAT;
}

TEST(TriggerOverlap, AgreesWithBulletOnRandomBoxesAndSpheres) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.f, 1.f), size(0.2f, 2.f);
    auto pose = [&] {
        btQuaternion q(btVector3(u(rng), u(rng), u(rng)).normalized(), u(rng) * SIMD_PI);
        // Centres lie within 2 of the origin on each axis and box edges run from 0.2 to 2, so the
        // pairs are close enough to give both overlaps and misses.
        return btTransform(q, btVector3(u(rng), u(rng), u(rng)) * 2.f);
    };
    int checked = 0, overlapping = 0;
    for (int i = 0; i < 3000; ++i) {
        btBoxShape a(btVector3(size(rng), size(rng), size(rng)) * 0.5f);
        btBoxShape b(btVector3(size(rng), size(rng), size(rng)) * 0.5f);
        a.setMargin(0);
        b.setMargin(0);
        btSphereShape s(size(rng) * 0.5f);
        btTransform ta = pose(), tb = pose();
        btScalar boxes = GjkDistance(a, ta, b, tb);
        // Within 0.01 of touching, rounding may tip either routine, so such pairs are skipped:
        // 0.004 is not judged, while -0.3 must be an overlap.
        if (std::fabs(boxes) > 0.01f) {
            ++checked;
            overlapping += boxes < 0;
            ASSERT_EQ(bt::BoxesOverlap(a, ta, b, tb), boxes < 0) << "case " << i << ", distance " << boxes;
            // Swapping the boxes must not change the answer.
            ASSERT_EQ(bt::BoxesOverlap(b, tb, a, ta), boxes < 0) << "case " << i;
        }
        // The sphere borrows the first box's pose; only the origin of that pose matters, as
        // turning a sphere changes nothing.
        btScalar sphere = GjkDistance(s, ta, b, tb);
        if (std::fabs(sphere) > 0.01f) {
            ASSERT_EQ(bt::SphereBoxOverlap(s.getRadius(), ta.getOrigin(), b, tb), sphere < 0)
                << "case " << i << ", distance " << sphere << ", radius " << s.getRadius() << ", centre in box "
                << tb.invXform(ta.getOrigin()).x() << " " << tb.invXform(ta.getOrigin()).y() << " "
                << tb.invXform(ta.getOrigin()).z() << ", half " << b.getHalfExtentsWithMargin().x() << " "
                << b.getHalfExtentsWithMargin().y() << " " << b.getHalfExtentsWithMargin().z();
        }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(overlapping, 300); // both answers were exercised
    EXPECT_LT(overlapping, checked - 300);
}

// Each collider of a body that reaches into a trigger raises its own events, whatever its shape;
// capsules take Bullet's general path.
TEST_F(PhysicsTest, EveryColliderOfABodyMeetsATriggerOnItsOwn) {
    Physics::gravity = Vector3::zero();
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, Motion::Static, true);
    world.BeginBuild();
    GameObject* harvester = world.CreateGameObject("harvester");
    harvester->transform()->localPosition = {-6, 0, 0};
    harvester->AddComponent<Rigidbody>();
    harvester->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto part = [&](const std::string& name, Vector3 at) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetParent(harvester->transform(), false);
        go->transform()->localPosition = at;
        go->AddComponent<Recorder>();
        return go;
    };
    part("header", {1.5f, 0, 0})->AddComponent<SphereCollider>()->radius = 0.4f;
    part("pipe", {0, 0, 1.2f})->AddComponent<CapsuleCollider>()->direction = 0;
    harvester->AddComponent<Recorder>();
    world.EndBuild();
    // 150 steps of 0.02 s at 4 units per second cover 12 units, from x = -6 to about 6, well past
    // the zone's far face at x = 1.
    Body(harvester)->velocity = {4, 0, 0};
    Steps(150); // all the way through and out
    for (const char* name : {"header", "pipe"}) {
        SCOPED_TRACE(name);
        // A part's recorder hears only its own collider, while the one on the body also hears for
        // the child parts.
        EXPECT_EQ(Rec(world.Find(name))->Count("TriggerEnter"), 1);
        EXPECT_EQ(Rec(world.Find(name))->Count("TriggerExit"), 1);
    }
    EXPECT_EQ(Rec(harvester)->Count("TriggerEnter"), 3); // its own box and both parts
    EXPECT_EQ(Rec(zone)->Count("TriggerExit"), 3);
}

} // namespace
} // namespace physics_test
