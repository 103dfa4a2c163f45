#include "PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, DynamicBodyFallsAndRestsWritingItsTransform) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20}, Motion::Static, false, false);
    GameObject* crate = Box("crate", {0, 5, 0}, Vector3::one(), Motion::Dynamic, false, false);
    Steps(25); // half a second of free fall: y = 5 - g t^2 / 2
    EXPECT_NEAR(crate->transform()->position().y, 5.f - 0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_NEAR(Body(crate)->velocity.y, -9.81f * 0.5f, 0.1f);
    Steps(100);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(Body(crate)->velocity.magnitude(), 0.f, 0.05f);
}

TEST_F(PhysicsTest, GameWritesToTransformAndVelocityReachTheBody) {
    Physics::gravity = Vector3::zero();
    GameObject* cart = Box("cart", {0, 0, 0}, Vector3::one(), Motion::Dynamic, false, false);
    Rigidbody* rb = Body(cart);
    rb->velocity = {2, 0, 0};
    Steps(50);
    EXPECT_NEAR(cart->transform()->position().x, 2.f, 1e-3f);
    cart->transform()->SetPosition({380, 1, 450}); // a rescue: teleport, keep moving
    Steps(50);
    EXPECT_NEAR(cart->transform()->position().x, 382.f, 1e-2f);
    EXPECT_NEAR(rb->position().z, 450.f, 1e-3f);
    rb->velocity = Vector3::zero();
    Steps(10);
    EXPECT_NEAR(cart->transform()->position().x, 382.f, 1e-2f);
    rb->SetPosition({0, 0, 0});
    EXPECT_EQ(cart->transform()->position(), Vector3::zero());
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 3, 0}, Vector3::down(), hit)); // the body moved at once
}

TEST_F(PhysicsTest, ForcesAndConstraints) {
    Physics::gravity = Vector3::zero();
    GameObject* a = Box("a", {0, 0, 0}, Vector3::one(), Motion::Dynamic, false, false);
    GameObject* b = Box("b", {10, 0, 0}, Vector3::one(), Motion::Dynamic, false, false);
    Body(a)->mass = 2;
    Body(b)->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
    Steps(1);
    Body(a)->AddForce({4, 0, 0}, ForceMode::Impulse); // 2 m/s on 2 kg
    Body(b)->AddForce({5, 5, 0}, ForceMode::VelocityChange);
    Body(b)->AddTorque({0, 100, 0});
    Steps(50);
    EXPECT_NEAR(a->transform()->position().x, 2.f, 1e-2f);
    EXPECT_NEAR(b->transform()->position().x, 10.f, 1e-4f);
    EXPECT_NEAR(b->transform()->position().y, 5.f, 1e-2f);
    EXPECT_EQ(b->transform()->rotation(), Quaternion::identity());
    Body(a)->AddRelativeForce({0, 0, 200}); // one step of 200 N on 2 kg
    Steps(1);
    EXPECT_NEAR(Body(a)->velocity.z, 2.f, 1e-3f);
    // A torque impulse turns through the inertia: a 2 kg unit cube has 1/3 kg m^2 about y.
    Body(a)->AddTorque({0, 1, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(Body(a)->angularVelocity.y, 3.f, 0.01f);
}

// A kinematic trigger under a moving object that has no body of its own (a machine's zone on a
// carrier) follows the carrier and meets what is in the way.
TEST_F(PhysicsTest, ParentedKinematicTriggerMovesWithItsParent) {
    Physics::gravity = Vector3::zero();
    GameObject* post = Box("post", {10, 0, 0}, Vector3::one(), Motion::Static);
    GameObject* carrier = world.CreateGameObject("carrier");
    world.BeginBuild();
    GameObject* zone = world.CreateGameObject("zone");
    zone->transform()->SetParent(carrier->transform(), false);
    zone->transform()->localPosition = {0, 0, 2};
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    zone->AddComponent<Rigidbody>()->isKinematic = true;
    zone->AddComponent<Recorder>();
    world.EndBuild();
    carrier->transform()->localRotation = Quaternion::Euler(0, 90, 0); // the zone sits at +x of the carrier
    std::vector<float> enterAt, exitAt;
    for (int i = 0; i < 200; ++i) {
        carrier->transform()->localPosition = {i * 0.1f, 0, 0};
        Steps(1);
        int enters = Rec(post)->Count("TriggerEnter"), exits = Rec(post)->Count("TriggerExit");
        if (enters > static_cast<int>(enterAt.size())) enterAt.push_back(i * 0.1f);
        if (exits > static_cast<int>(exitAt.size())) exitAt.push_back(i * 0.1f);
    }
    ASSERT_EQ(enterAt.size(), 1u);
    ASSERT_EQ(exitAt.size(), 1u);
    // The zone spans carrier x + 1.5 .. x + 2.5 and touches the post (9.5 .. 10.5) for x in 7 .. 9.
    EXPECT_NEAR(enterAt[0], 7.f, 0.11f);
    EXPECT_NEAR(exitAt[0], 9.1f, 0.11f);
    EXPECT_EQ(Rec(zone)->Count("TriggerEnter"), 1);
    EXPECT_NEAR(box->bounds().center.x, 19.9f + 2.f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyPushesDynamicOnes) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40}, Motion::Static, false, false);
    GameObject* crate = Box("crate", {3, 0.5f, 0}, Vector3::one(), Motion::Dynamic);
    GameObject* plough = Box("plough", {0, 0.5f, 0}, {1, 1, 2}, Motion::Kinematic, false, false);
    Steps(10);
    for (int i = 0; i < 100; ++i) {
        plough->transform()->localPosition = {i * 0.05f, 0.5f, 0};
        Steps(1);
    }
    EXPECT_GT(crate->transform()->position().x, 5.2f);
    EXPECT_GE(Rec(crate)->Count("CollisionEnter"), 1);
    Body(plough)->MovePosition({-5, 0.5f, 0});
    Steps(1);
    EXPECT_EQ(plough->transform()->position(), (Vector3{-5, 0.5f, 0}));
}

TEST_F(PhysicsTest, SwitchingKinematicHoldsAndReleasesTheBody) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20}, Motion::Static, false, false);
    GameObject* tractor = Box("tractor", {0, 3, 0}, Vector3::one(), Motion::Dynamic, false, false);
    Rigidbody* rb = Body(tractor);
    rb->isKinematic = true;
    Steps(50);
    EXPECT_NEAR(tractor->transform()->position().y, 3.f, 1e-4f);
    tractor->transform()->SetPosition({5, 4, 0});
    Steps(5);
    EXPECT_EQ(tractor->transform()->position(), (Vector3{5, 4, 0}));
    rb->isKinematic = false;
    Steps(100);
    EXPECT_NEAR(tractor->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(tractor->transform()->position().x, 5.f, 0.01f);
}

// Colliders belong to the nearest body at or above them, also after reparenting and when a body
// comes or goes; a body made of several colliders rests on all of them.
TEST_F(PhysicsTest, CollidersFollowTheNearestBody) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40}, Motion::Static, false, false);
    GameObject* tractor = Box("tractor", {0, 2, 0}, {2, 1, 2}, Motion::Dynamic, false, false);
    GameObject* machine = Box("machine", {0, 2, -3}, {2, 1, 2}, Motion::Static, false, false);
    auto* machineBox = machine->GetComponent<BoxCollider>();
    EXPECT_EQ(machineBox->attachedRigidbody(), nullptr);
    machine->transform()->SetParent(tractor->transform(), true);
    Steps(1);
    EXPECT_EQ(machineBox->attachedRigidbody(), Body(tractor));
    Steps(100);
    // One rigid pair of boxes: both rest on the ground and the machine keeps its place.
    EXPECT_NEAR(tractor->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(machine->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(machine->transform()->position().z, -3.f, 0.03f);

    auto* own = machine->AddComponent<Rigidbody>();
    own->isKinematic = true;
    EXPECT_EQ(machineBox->attachedRigidbody(), own);
    Destroy(own);
    Steps(1);
    EXPECT_EQ(machineBox->attachedRigidbody(), Body(tractor));
    machine->transform()->SetParent(nullptr, true);
    Steps(1);
    EXPECT_EQ(machineBox->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, ColliderChangesAreReadAtTheNextStep) {
    Physics::gravity = Vector3::zero();
    GameObject* wall = Box("wall", {0, 0, 0}, Vector3::one(), Motion::Static, false, false);
    auto* box = wall->GetComponent<BoxCollider>();
    RaycastHit hit;
    box->size = {4, 1, 1};
    box->center = {0, 0, 1};
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({-10, 0, 1}, Vector3::right(), hit));
    EXPECT_NEAR(hit.point.x, -2.f, 1e-3f);
    wall->transform()->localScale = {2, 1, 1};
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({-10, 0, 1}, Vector3::right(), hit));
    EXPECT_NEAR(hit.point.x, -4.f, 1e-3f);
    box->isTrigger = true;
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({-10, 0, 1}, Vector3::right(), 100.f, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore));
}

} // namespace
} // namespace physics_test
