// Static colliders moved or changed by the game: seen at the next step, and only those are looked at.
#include <cstring>
#include <functional>

#include "PhysicsFixture.h"
#include "platform/engine/Mesh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {
namespace {

constexpr int kPaddock = 8;

// A 4x4 m square of ground in the xz plane at height y, centred on the origin.
MeshPtr Ground(float y) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-2, y, -2}, {2, y, -2}, {-2, y, 2}, {2, y, 2}};
    m->triangles = {0, 2, 1, 1, 2, 3};
    return m;
}

// A farmyard of static things the game moves: a gate hung on a post, a shed (an empty parent)
// with two walls, a bale, a fence post, a sign on a layer of its own, a pond's mesh ground, and
// a row of untouched crates. Each stands on its own patch of x, so a ray straight down finds only it.
class StaticSyncTest : public PhysicsTest {
public: // the cases below change these
    Transform* hinge = nullptr;
    Transform* shed = nullptr;
    BoxCollider* bale = nullptr;
    BoxCollider* post = nullptr;
    BoxCollider* sign = nullptr;
    MeshCollider* pond = nullptr;
    std::vector<BoxCollider*> crates;

protected:
    BoxCollider* Part(const std::string& name, Transform* parent, Vector3 local, Vector3 size) {
        GameObject* go = world.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->localPosition = local;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }

    void SetUp() override {
        PhysicsTest::SetUp();
        world.BeginBuild();
        hinge = world.CreateGameObject("hinge")->transform();
        hinge->localPosition = {0, 0, 0};
        Part("gate", hinge, {2, 1, 0}, {4, 2, 0.2f}); // from x 0 to 4 along the fence
        shed = world.CreateGameObject("shed")->transform();
        shed->localPosition = {20, 0, 0};
        Part("west wall", shed, {-3, 1, 0}, {1, 2, 1});
        Part("east wall", shed, {3, 1, 0}, {1, 2, 1});
        bale = Part("bale", nullptr, {40, 0.5f, 0}, {1, 1, 1});
        post = Part("post", nullptr, {50, 1, 0}, {0.3f, 2, 0.3f});
        sign = Part("sign", nullptr, {60, 1, 0}, {1, 2, 0.1f});
        sign->gameObject()->layer = kPaddock;
        GameObject* pondObject = world.CreateGameObject("pond");
        pondObject->transform()->localPosition = {80, 0, 0};
        pond = pondObject->AddComponent<MeshCollider>();
        pond->sharedMesh = Ground(0.5f);
        for (int i = 0; i < 20; ++i) crates.push_back(Part("crate", nullptr, {100.f + 3.f * i, 0.5f, 0}, {1, 1, 1}));
        world.EndBuild();
        Steps(1);
    }

    // Height of the first thing a ray straight down at (x, z) hits, or -1 for none.
    static float Top(float x, float z, int mask = Physics::DefaultRaycastLayers,
                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        RaycastHit hit;
        return Physics::Raycast({x, 50, z}, Vector3::down(), hit, 100.f, mask, q) ? hit.point.y : -1.f;
    }

    std::uint64_t Syncs() { return world.GetSystem<PhysicsWorld>()->stats().staticColliderSyncs; }
};

struct Probe {
    float x, z;
    float before, after; // height found before and after the change (-1: nothing)
    int mask = Physics::DefaultRaycastLayers;
    QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal;
};

struct MoveCase {
    const char* what;
    std::function<void(StaticSyncTest&)> change;
    std::vector<Probe> probes;
    int looked; // static colliders looked at in the step after the change
};

// Rays see each change at the next step, and the step looks at the changed colliders only.
TEST_F(StaticSyncTest, MovedAndChangedStaticCollidersAreSeenAtTheNextStep) {
    const MoveCase cases[] = {
        {"the gate swings open on its hinge (a quarter turn: it now runs along -z)",
         [](StaticSyncTest& t) { t.hinge->localRotation = Quaternion::Euler(0, 90, 0); },
         {{3, 0, 2, -1}, {0, -3, -1, 2}},
         1},
        {"the shed moves and its walls with it",
         [](StaticSyncTest& t) { t.shed->SetPosition({20, 0, 30}); },
         {{17, 0, 2, -1}, {23, 30, -1, 2}},
         2},
        {"the shed grows: a parent's scale reaches the walls",
         [](StaticSyncTest& t) { t.shed->localScale = Vector3{2, 2, 2}; },
         {{23, 30, 2, -1}, {26, 30, -1, 4}},
         2},
        {"the bale is made taller", [](StaticSyncTest& t) { t.bale->size = Vector3{1, 3, 1}; }, {{40, 0, 1, 2}}, 1},
        {"the bale's centre is raised", [](StaticSyncTest& t) { t.bale->center = Vector3{0, 1, 0}; }, {{40, 0, 2, 3}}, 1},
        {"the post is switched off", [](StaticSyncTest& t) { t.post->SetEnabled(false); }, {{50, 0, 2, -1}}, 0},
        {"the post is switched on again", [](StaticSyncTest& t) { t.post->SetEnabled(true); }, {{50, 0, -1, 2}}, 0},
        {"the post's object is put away", [](StaticSyncTest& t) { t.post->gameObject()->SetActive(false); },
         {{50, 0, 2, -1}}, 0},
        {"the post's object comes back", [](StaticSyncTest& t) { t.post->gameObject()->SetActive(true); },
         {{50, 0, -1, 2}}, 0},
        {"the post becomes a trigger", [](StaticSyncTest& t) { t.post->isTrigger = true; },
         {{50, 0, 2, -1, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore}}, 1},
        {"the sign moves to the default layer", [](StaticSyncTest& t) { t.sign->gameObject()->layer = 0; },
         {{60, 0, -1, 2, 1 << 0}}, 1},
        {"the pond's ground is raised (its vertices edited)",
         [](StaticSyncTest& t) {
             for (Vector3& v : t.pond->sharedMesh->vertices) v.y += 1.f;
             t.pond->sharedMesh->MarkChanged();
         },
         {{80, 0, 0.5f, 1.5f}},
         1},
        {"the pond gets another ground", [](StaticSyncTest& t) { t.pond->sharedMesh = Ground(-0.5f); },
         {{80, 0, 1.5f, -0.5f}}, 1},
        {"the bale is hung under the shed", [](StaticSyncTest& t) { t.bale->transform()->SetParent(t.shed); },
         {{40, 0, 3, 3}}, 1},
        {"the shed moves back, the bale with it",
         [](StaticSyncTest& t) { t.shed->localPosition = Vector3{20, 0, 0}; },
         {{40, 0, 3, -1}, {40, -30, -1, 3}},
         3},
        {"the same values are written again",
         [](StaticSyncTest& t) {
             t.hinge->localRotation = t.hinge->localRotation;
             t.bale->size = t.bale->size;
             t.sign->gameObject()->layer = 0;
         },
         {{0, -3, 2, 2}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& p : c.probes) EXPECT_NEAR(Top(p.x, p.z, p.mask, p.query), p.before, 1e-3f) << p.x;
        c.change(*this);
        const std::uint64_t before = Syncs();
        Steps(1);
        EXPECT_EQ(Syncs() - before, static_cast<std::uint64_t>(c.looked));
        for (const auto& p : c.probes) EXPECT_NEAR(Top(p.x, p.z, p.mask, p.query), p.after, 1e-3f) << p.x;
        const std::uint64_t settled = Syncs();
        Steps(3);
        EXPECT_EQ(Syncs(), settled) << "untouched colliders are looked at again";
    }
    for (BoxCollider* crate : crates) EXPECT_NEAR(Top(crate->transform()->position().x, 0), 1.f, 1e-3f);
}

// A trigger the game moves onto a still body reports at the next step, and a body still resting
// on a moved floor falls.
TEST_F(StaticSyncTest, ContactsFollowAMovedStaticCollider) {
    GameObject* cart = Box("cart", {200, 0.5f, 0}, {1, 1, 1}, Motion::Kinematic);
    GameObject* zone = Box("zone", {210, 0.5f, 0}, {2, 2, 2}, Motion::Static, true, false);
    GameObject* floor = Box("floor", {300, -0.5f, 0}, {4, 1, 4}, Motion::Static, false, false);
    GameObject* sack = Box("sack", {300, 0.5f, 0}, {1, 1, 1}, Motion::Dynamic, false, false);
    Steps(30);
    ASSERT_EQ(Rec(cart)->Count("TriggerEnter"), 0);
    ASSERT_NEAR(sack->transform()->position().y, 0.5f, 0.05f);

    zone->transform()->localPosition = Vector3{200, 0.5f, 0};
    floor->transform()->localPosition = Vector3{300, -0.5f, 10};
    Steps(1);
    EXPECT_EQ(Rec(cart)->Count("TriggerEnter"), 1);
    Steps(40);
    EXPECT_LT(sack->transform()->position().y, -0.5f);
}

// Each step's record of where dynamic bodies are.
std::vector<Vector3> Rolled(bool lookAtEveryCollider) {
    World w;
    w.BeginBuild();
    auto part = [&](const char* name, Transform* parent, Vector3 at, Vector3 size) {
        GameObject* go = w.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->localPosition = at;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    };
    part("ground", nullptr, {0, -0.5f, 0}, {60, 1, 60});
    Transform* hinge = w.CreateGameObject("hinge")->transform();
    BoxCollider* gate = part("gate", hinge, {2, 1, 0}, {4, 2, 0.2f});
    Transform* shed = w.CreateGameObject("shed")->transform();
    shed->localPosition = {0, 0, 6};
    BoxCollider* wall = part("wall", shed, {0, 0.5f, 0}, {3, 1, 1});
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 4; ++i) {
        GameObject* go = w.CreateGameObject("ball");
        go->transform()->localPosition = {-3.f + 2.f * i, 3.f + i, 2.f - i};
        go->AddComponent<SphereCollider>()->radius = 0.4f;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->velocity = {1.5f - i, 0, 2.f};
        balls.push_back(rb);
    }
    w.EndBuild();
    std::vector<Vector3> trace;
    for (int step = 0; step < 160; ++step) {
        hinge->localRotation = Quaternion::Euler(0, step * 2.f, 0);
        if (step % 25 == 0) shed->localPosition = shed->localPosition.value() + Vector3{0.3f, 0, -0.4f};
        if (step == 50) wall->size = Vector3{4, 1.5f, 1};
        if (step == 70) gate->SetEnabled(false);
        if (step == 80) gate->SetEnabled(true);
        if (step == 100) wall->gameObject()->layer = 3;
        if (lookAtEveryCollider) w.GetSystem<PhysicsWorld>()->SyncTransforms();
        w.StepFrames(1, 0.02f);
        for (Rigidbody* rb : balls) trace.push_back(rb->transform()->position());
    }
    return trace;
}

// Looking only at what moved gives the very same simulation as looking at every collider.
TEST(StaticSync, SameResultsAsLookingAtEveryCollider) {
    const std::vector<Vector3> moved = Rolled(false), every = Rolled(true);
    ASSERT_EQ(moved.size(), every.size());
    EXPECT_EQ(std::memcmp(moved.data(), every.data(), moved.size() * sizeof(Vector3)), 0);
    EXPECT_NE(std::memcmp(&moved[0], &moved[moved.size() - 4], sizeof(Vector3)), 0); // the balls rolled
}

} // namespace
} // namespace physics_test
