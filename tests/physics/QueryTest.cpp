/*
 * Tests the scene queries: single rays, rays that list every hit, sphere overlaps and fans of
 * rays, along with the layer and trigger rules that filter them. Each test places a few colliders
 * at known coordinates, so the expected distances, normals and names can be worked out by hand.
 * Most of them step the world once before asking, because layer changes and meshes set after
 * waking have to reach the simulation first. The fan test has no hand-made answers and uses the
 * single ray as its reference.
 */
#include <set>

#include "PhysicsFixture.h"
#include "platform/engine/Mesh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {
namespace {

// A 1x1 quad in the xz plane, centred on the origin, uv (0,0) at the -x,-z corner.
MeshPtr Quad() {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    // Each uv is the local x and z plus 0.5, so local (0.25, 0.25) carries (0.75, 0.75).
    m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Both triangles are wound so that their normal points to +y, the side from which the tests
    // cast their rays.
    m->triangles = {0, 2, 1, 1, 2, 3};
    return m;
}

struct UvCase {
    Vector3 hitAt; // world point on the quad
    Vector2 uv;
};

// The quad is scaled to 10 x 4 and turned 90 degrees about y, so local +x runs along world -z.
TEST_F(PhysicsTest, RayOnAMeshColliderGivesTheTextureCoordinate) {
    GameObject* field = world.CreateGameObject("field");
    field->transform()->localPosition = {100, 2, 50};
    field->transform()->localScale = {10, 1, 4};
    field->transform()->localRotation = Quaternion::Euler(0, 90, 0);
    field->AddComponent<MeshCollider>()->sharedMesh = Quad();
    Physics::SyncTransforms(); // the mesh was set after the collider woke
    // Each point is the local one scaled, turned and moved. Local (0.25, 0.25) scales to (2.5, 1);
    // the turn sends x to world -z and z to world +x, which gives x = 100 + 1 and z = 50 - 2.5.
    // The uneven scale and the off-diagonal last case expose swapped or mirrored axes.
    const UvCase cases[] = {
        {{100, 2, 50}, {0.5f, 0.5f}},
        {{100 - 2 + 0.4f, 2, 50 + 5 - 1}, {0.1f, 0.1f}}, // local (-0.4, -0.4)
        {{100 + 1, 2, 50 - 2.5f}, {0.75f, 0.75f}},       // local (0.25, 0.25)
        {{100 - 1.8f, 2, 50 - 4.5f}, {0.95f, 0.05f}},    // local (0.45, -0.45)
    };
    for (const auto& c : cases) {
        RaycastHit hit;
        // Starting 5 above the quad makes the expected distance 5 for every case.
        ASSERT_TRUE(Physics::Raycast(c.hitAt + Vector3{0, 5, 0}, Vector3::down(), hit, 20.f));
        EXPECT_NEAR(hit.distance, 5.f, 1e-3f);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-3f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
        EXPECT_GE(hit.triangleIndex, 0);
        EXPECT_EQ(hit.collider, field->GetComponent<MeshCollider>());
        EXPECT_EQ(hit.transform, field->transform());
    }
}

TEST_F(PhysicsTest, RayOnABoxHasNoTextureCoordinate) {
    Box("crate", {0, 0, 0}, Vector3::one(), Motion::Dynamic, false, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, Vector3::down(), hit));
    // No step has run, so the dynamic crate has not begun to fall and its top face is still at
    // 0.5.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, world.Find("crate")->GetComponent<Rigidbody>());
    // A box has no triangles: the index is -1, where a mesh hit gives 0 or more.
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_EQ(hit.textureCoord, Vector2::zero());
}

struct PolicyCase {
    const char* name;
    // Bit n admits layer n, so 1 << 8 lets the ray meet the zone and nothing else.
    int mask;
    QueryTriggerInteraction query;
    // Counts only under UseGlobal. The "collide" and "ignore" cases set it against their own rule
    // to show that the explicit rule wins.
    bool globalHitsTriggers;
    const char* expected; // nearest object hit, "" for none
};
// Lets GoogleTest print the case by name when it fails.
std::ostream& operator<<(std::ostream& os, const PolicyCase& c) { return os << c.name; }

class RayPolicy : public PhysicsTest, public ::testing::WithParamInterface<PolicyCase> {};

// Straight down through a trigger (layer 8) onto the ground (layer 9).
TEST_P(RayPolicy, PicksTheNearestAllowedCollider) {
    const PolicyCase& c = GetParam();
    Physics::queriesHitTriggers = c.globalHitsTriggers;
    GameObject* zone = Box("zone", {0, 2, 0}, {2, 2, 2}, Motion::Static, true, false);
    zone->layer = 8;
    GameObject* ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Motion::Static, false, false);
    ground->layer = 9;
    Steps(1); // layers are read at each step
    RaycastHit hit;
    bool any = Physics::Raycast({0, 10, 0}, Vector3::down(), hit, 50.f, c.mask, c.query);
    EXPECT_EQ(any ? hit.collider->gameObject()->name : std::string(), c.expected);
    if (std::string(c.expected) == "zone") {
        // The zone's top face is at y = 3 and the ground's at y = 0, so a ray from y = 10 travels
        // 7 or 10.
        EXPECT_NEAR(hit.distance, 7.f, 1e-3f);
    } else if (std::string(c.expected) == "ground") {
        EXPECT_NEAR(hit.distance, 10.f, 1e-3f);
    }
    // The overload that returns no hit details must apply the same mask and trigger rule.
    EXPECT_EQ(Physics::Raycast({0, 10, 0}, Vector3::down(), 50.f, c.mask, c.query), any);
}

// The mask and the trigger rule must both admit a collider: with mask 1 << 8 and Ignore the zone
// passes the first and fails the second, so nothing is hit. The case names become part of the test
// names, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayPolicy,
    ::testing::Values(PolicyCase{"collide", Physics::AllLayers, QueryTriggerInteraction::Collide, false, "zone"},
                      PolicyCase{"ignore", Physics::AllLayers, QueryTriggerInteraction::Ignore, true, "ground"},
                      PolicyCase{"globalOn", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true, "zone"},
                      PolicyCase{"globalOff", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, false, "ground"},
                      PolicyCase{"groundOnly", 1 << 9, QueryTriggerInteraction::Collide, true, "ground"},
                      PolicyCase{"zoneOnly", 1 << 8, QueryTriggerInteraction::Collide, true, "zone"},
                      PolicyCase{"zoneMaskIgnoringTriggers", 1 << 8, QueryTriggerInteraction::Ignore, true, ""},
                      PolicyCase{"otherLayers", 1 << 3, QueryTriggerInteraction::Collide, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaycastAllListsEveryColliderNearestFirst) {
    // Added out of order, so the expected list can only come from sorting by distance. The trigger
    // "mid" is listed too, and "aside" begins at x = 4.5, clear of the ray.
    Box("far", {0, 0, 10}, Vector3::one(), Motion::Static, false, false);
    Box("near", {0, 0, 3}, Vector3::one(), Motion::Kinematic, false, false);
    Box("mid", {0, 0, 6}, Vector3::one(), Motion::Static, true, false);
    Box("aside", {5, 0, 6}, Vector3::one(), Motion::Static, false, false);
    auto hits = Physics::RaycastAll(Vector3::zero(), Vector3::forward(), 100.f);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"near", "mid", "far"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hits[2].normal.z, -1.f, 1e-3f);
    // The nearest face is at z = 2.5, so a ray of length 2 stops short of it.
    EXPECT_TRUE(Physics::RaycastAll(Vector3::zero(), Vector3::forward(), 2.f).empty());
}

TEST_F(PhysicsTest, OverlapSphereFindsWhatItTouches) {
    Box("inside", {0, 0, 0}, Vector3::one(), Motion::Static, false, false);
    // Its near face is at x = 1.4 - 0.5 = 0.9, just inside the radius of 1, though its centre is
    // outside. The trigger reaches down to y = 0.7 in the same way, while "outside" starts at x =
    // 2.5.
    Box("edge", {1.4f, 0, 0}, Vector3::one(), Motion::Dynamic, false, false);
    Box("trigger", {0, 1.2f, 0}, Vector3::one(), Motion::Static, true, false);
    Box("outside", {3, 0, 0}, Vector3::one(), Motion::Static, false, false);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (auto* c : cs) n.push_back(c->gameObject()->name);
        // Sorted because the test does not rely on the order in which overlaps are returned.
        std::sort(n.begin(), n.end());
        return n;
    };
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3::zero(), 1.f)), (std::vector<std::string>{"edge", "inside", "trigger"}));
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3::zero(), 1.f, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"edge", "inside"}));
}

TEST_F(PhysicsTest, IgnoredLayersNeitherCollideNorTrigger) {
    Physics::IgnoreLayerCollision(10, 11, true);
    // Asked with the layers swapped: the rule belongs to the pair, not to an order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 10));
    GameObject* ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Motion::Static);
    GameObject* ghost = Box("ghost", {0, 1, 0}, Vector3::one(), Motion::Dynamic);
    GameObject* zone = Box("zone", {0, -3, 0}, {4, 2, 4}, Motion::Static, true);
    ground->layer = 10;
    zone->layer = 10;
    ghost->layer = 11;
    Steps(60);
    // The ghost must have dropped through the ground, whose top is at 0, and into or past the
    // zone, which spans y from -4 to -2. Only then do the empty logs below prove anything.
    EXPECT_LT(ghost->transform()->position().y, -3.f);
    EXPECT_TRUE(Rec(ghost)->log.empty());
    EXPECT_TRUE(Rec(zone)->log.empty());

    Physics::IgnoreLayerCollision(10, 11, false);
    ghost->transform()->SetPosition({0, 1, 0});
    // Without this the ghost would keep the speed of its long fall and strike the ground hard,
    // instead of settling from a short drop.
    Body(ghost)->velocity = Vector3::zero();
    Steps(60);
    // At rest the centre is half the box's height above the ground's top: 0 + 0.5.
    EXPECT_NEAR(ghost->transform()->position().y, 0.5f, 0.02f);
    EXPECT_EQ(Rec(ghost)->Count("CollisionEnter"), 1);
}

TEST_F(PhysicsTest, BadInputIsRefusedWithoutHarm) {
    Box("crate", {0, 0, 0}, Vector3::one(), Motion::Static, false, false);
    RaycastHit hit;
    // A direction of no length, a NaN in the origin and a negative length are each refused with
    // false. An infinite length is valid and simply means no limit.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::zero(), hit));
    EXPECT_FALSE(Physics::Raycast({0, NAN, 0}, Vector3::down(), hit));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, -1.f));
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, INFINITY));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3::zero(), -1.f).empty());
    // Layer masks are ints with 32 bits, so layer 40 does not exist; the call must change nothing
    // and the pair must read back as not ignored.
    Physics::IgnoreLayerCollision(40, 2, true);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(40, 2));

    // Unusable meshes leave their collider out of the simulation; the rest keeps working.
    for (auto make : {+[] { return MeshPtr(); }, +[] {
             auto m = Quad();
             // Index 9 points past the quad's four vertices.
             m->triangles = {0, 1, 9};
             return m;
         }, +[] {
             auto m = Quad();
             // Five indices are left, which do not make whole triangles.
             m->triangles.pop_back();
             return m;
         }}) {
        GameObject* bad = world.CreateGameObject("bad");
        // Sits between the ray's start at y = 5 and the crate's top at 0.5, so a bad mesh that got
        // into the simulation could come between the ray and the crate.
        bad->transform()->localPosition = {0, 3, 0};
        // The unary plus turned each lambda into a plain function pointer, giving the list one
        // element type to loop over.
        bad->AddComponent<MeshCollider>()->sharedMesh = make();
        Steps(1);
        ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
        EXPECT_EQ(hit.collider->gameObject()->name, "crate");
        Destroy(bad);
    }
    // A mesh that becomes valid later is picked up.
    GameObject* late = world.CreateGameObject("late");
    late->transform()->localPosition = {0, 3, 0};
    auto* mc = late->AddComponent<MeshCollider>();
    // This step runs while the collider has no mesh, so the next one has to notice the assignment
    // by itself.
    Steps(1);
    mc->sharedMesh = Quad();
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, mc);
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// Rays on boxes and spheres, alone, turned, scaled and as the parts of a body: where they enter, the
// face's normal, the collider met; from inside or past the edge nothing.
TEST_F(PhysicsTest, RaysMeetBoxesAndSpheresExactly) {
    // Without gravity the cart stays where it was placed during the step, and the distances below
    // hold.
    Physics::gravity = Vector3::zero();
    GameObject* turned = Box("turned", {0, 0, 0}, {2, 1, 1}, Motion::Static, false, false);
    turned->transform()->SetRotation(Quaternion::Euler(0, 0, 90)); // 2 m tall, 1 m across
    world.BeginBuild();
    GameObject* ball = world.CreateGameObject("ball");
    ball->transform()->localPosition = {0, 0, 10};
    ball->transform()->localScale = {2, 2, 2};
    ball->AddComponent<SphereCollider>(); // radius 1 after scale
    GameObject* cart = world.CreateGameObject("cart");
    cart->transform()->localPosition = {0, 0, 20};
    cart->AddComponent<BoxCollider>()->size = Vector3::one();
    cart->AddComponent<Rigidbody>();
    GameObject* load = world.CreateGameObject("load");
    load->transform()->SetParent(cart->transform(), false);
    load->transform()->localPosition = {0, 2, 0};
    load->AddComponent<SphereCollider>()->radius = 0.5f;
    world.EndBuild();
    Steps(1);
    // The turned box spans 0.5 either side in x and z and 1 in y. The slanted ray reaches its z =
    // -0.5 face after 4.5 along each axis, a distance of 4.5 * sqrt(2) = 6.364. The off-centre ray
    // passes 0.6 above the middle of a sphere of radius 1, so it enters sqrt(1 - 0.36) = 0.8
    // before the centre: distance 5 - 0.8, normal (-0.8, 0.6, 0).
    struct Case {
        const char* name;
        Vector3 from, dir;
        const char* hit; // null: nothing
        float distance;
        Vector3 normal;
    } cases[] = {
        {"box side", {-5, 0.3f, 0}, {1, 0, 0}, "turned", 4.5f, {-1, 0, 0}},
        {"box top, turned", {0, 5, 0}, {0, -1, 0}, "turned", 4.f, {0, 1, 0}},
        {"box slanted", {-4.5f, 0, -5}, {1, 0, 1}, "turned", 6.364f, {0, 0, -1}},
        {"box edge missed", {-5, 1.05f, 0.6f}, {1, 0, 0}, nullptr, 0, {}},
        {"box from inside", {0, 0.2f, 0}, {1, 0, 0}, nullptr, 0, {}},
        {"sphere", {0, 5, 10}, {0, -1, 0}, "ball", 4.f, {0, 1, 0}},
        {"sphere off centre", {-5, 0.6f, 10}, {1, 0, 0}, "ball", 5.f - 0.8f, {-0.8f, 0.6f, 0}},
        {"sphere grazed past", {-5, 1.01f, 10}, {1, 0, 0}, nullptr, 0, {}},
        {"body's box part", {-5, 0, 20}, {1, 0, 0}, "cart", 4.5f, {-1, 0, 0}},
        {"body's sphere part", {0, 5, 20}, {0, -1, 0}, "load", 2.5f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool met = Physics::Raycast(c.from, c.dir, hit, 50.f);
        ASSERT_EQ(met, c.hit != nullptr);
        // After a miss there is no hit to compare.
        if (!met) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0.f, 1e-3f);
        // The slanted direction is not of unit length, so it is normalized here: distance is
        // measured in world units, not in multiples of the direction given.
        EXPECT_NEAR(Vector3::Distance(hit.point, c.from + c.dir.normalized() * c.distance), 0.f, 1e-3f);
    }
    // Down through the body: the sphere part first, then the box part.
    std::vector<std::string> names;
    for (const RaycastHit& h : Physics::RaycastAll({0, 5, 20}, Vector3::down(), 50.f)) names.push_back(h.collider->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"load", "cart"}));
}

// A fan of rays from one origin answers each ray exactly as its own Raycast would: boxes (turned),
// spheres, a body's parts, a mesh, a trigger and a collider on another layer, under each mask and
// trigger rule, with rays that reach nothing, rays too short, and rays that cannot be cast.
TEST_F(PhysicsTest, AFanOfRaysMeetsWhatEachRayWouldMeetAlone) {
    // Names of the colliders met over all the fans, checked at the end so that the comparison
    // cannot pass on misses alone.
    std::set<std::string> met_;
    Physics::gravity = Vector3::zero();
    GameObject* turned = Box("turned", {4, 0, 1}, {2, 1, 1}, Motion::Static, false, false);
    turned->transform()->SetRotation(Quaternion::Euler(0, 30, 60));
    Box("zone", {-3, 0, 3}, {2, 2, 2}, Motion::Static, true, false);
    GameObject* aside = Box("aside", {0, 0, -6}, {3, 1, 1}, Motion::Kinematic, false, false);
    aside->layer = 8;
    world.BeginBuild();
    GameObject* ball = world.CreateGameObject("ball");
    ball->transform()->localPosition = {-4, 0.5f, -3};
    ball->AddComponent<SphereCollider>()->radius = 1.2f;
    GameObject* cart = world.CreateGameObject("cart");
    cart->transform()->localPosition = {1, 0, 6};
    cart->AddComponent<BoxCollider>()->size = {2, 1, 3};
    cart->AddComponent<Rigidbody>();
    GameObject* load = world.CreateGameObject("load");
    load->transform()->SetParent(cart->transform(), false);
    // The sphere reaches down to y = 0.4 and the cart's box up to 0.5, so the two parts overlap
    // and a ray may have to choose the nearer of them.
    load->transform()->localPosition = {0, 1, 0};
    load->AddComponent<SphereCollider>()->radius = 0.6f;
    GameObject* floor = world.CreateGameObject("floor");
    floor->transform()->localPosition = {0, -1, 0};
    floor->transform()->localScale = {30, 1, 30};
    floor->AddComponent<MeshCollider>()->sharedMesh = Quad();
    world.EndBuild();
    Steps(1);

    const Vector3 origins[] = {{0, 0.3f, 0}, {2, 1.5f, 2}, {-1, 0, -2}, {1.5f, 0.4f, 3.5f}, {1, 1.2f, 9}, {1, 0.2f, 1}, {-2, 1.9f, 6}};
    // The second mask drops layer 8, and with it only "aside".
    const int masks[] = {Physics::AllLayers, Physics::AllLayers & ~(1 << 8)};
    const QueryTriggerInteraction rules[] = {QueryTriggerInteraction::Collide, QueryTriggerInteraction::Ignore};
    for (const int count : {5, 12}) { // a short fan and one too wide to share its walk
        for (const Vector3& origin : origins)
            for (const int mask : masks)
                for (const QueryTriggerInteraction rule : rules) {
                    SCOPED_TRACE(::testing::Message() << count << " rays from " << origin.x << "," << origin.y << "," << origin.z
                                                      << " mask " << mask << " triggers " << static_cast<int>(rule));
                    std::vector<FanRay> fan(static_cast<size_t>(count));
                    for (int i = 0; i < count; ++i) {
                        // Spreads the rays evenly round a full circle, 72 degrees apart for 5 rays
                        // and 30 for 12.
                        const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(count);
                        FanRay& r = fan[static_cast<size_t>(i)];
                        // Every third ray slopes down towards the floor and the others rise
                        // slightly. None of these directions has unit length, so the fan must
                        // normalize as Raycast does.
                        r.direction = {std::cos(a), i % 3 == 0 ? -0.3f : 0.05f, std::sin(a)};
                        // Rays 1, 5 and 9 are cut to 2.5, so in one fan a collider can be in reach
                        // of some rays and too far for others.
                        r.maxDistance = i % 4 == 1 ? 2.5f : 40.f;
                        r.hit = true; // stale: the fan must clear it
                    }
                    fan[2].direction = Vector3::zero();  // cannot be cast
                    fan[3].maxDistance = std::nanf(""); // nor this
                    Physics::RaycastFan(origin, fan, mask, rule);
                    for (size_t i = 0; i < fan.size(); ++i) {
                        SCOPED_TRACE(i);
                        RaycastHit alone;
                        // Takes direction and length from the fan's own entry, including the zero
                        // direction and the NaN length.
                        const bool met = Physics::Raycast(origin, fan[i].direction, alone, fan[i].maxDistance, mask, rule);
                        ASSERT_EQ(fan[i].hit, met);
                        if (!met) continue;
                        const RaycastHit& h = fan[i].result;
                        if (h.collider) met_.insert(h.collider->gameObject()->name);
                        EXPECT_EQ(h.collider, alone.collider);
                        EXPECT_EQ(h.rigidbody, alone.rigidbody);
                        // Compared exactly, with no tolerance: a fan that reached its answer by
                        // different arithmetic could fail here on rounding alone.
                        EXPECT_EQ(h.distance, alone.distance);
                        EXPECT_EQ(h.point, alone.point);
                        EXPECT_EQ(h.normal, alone.normal);
                        EXPECT_EQ(h.triangleIndex, alone.triangleIndex);
                    }
                    // Checked apart from the comparison above, which would also pass if Raycast
                    // and the fan both wrongly reported a hit.
                    EXPECT_FALSE(fan[2].hit);
                    EXPECT_FALSE(fan[3].hit);
                }
    }
    EXPECT_EQ(met_, (std::set<std::string>{"aside", "ball", "cart", "floor", "load", "turned", "zone"}))
        << "every kind of collider was met by some ray";
}

} // namespace
} // namespace physics_test
