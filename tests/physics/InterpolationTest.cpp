// Smoothed drawing of bodies between fixed steps: what LateUpdate and drawing see, what the rest sees.
#include <functional>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Notes a transform's pose as Update and as LateUpdate see it, and can act in either.
class PoseProbe : public Component {
public:
    Transform* target = nullptr;
    std::vector<Vector3> seenInUpdate, seenInLate;
    std::vector<Quaternion> turnInLate;
    std::function<void()> onUpdate, onLate;
    void Update() override {
        seenInUpdate.push_back(target->position());
        if (onUpdate) onUpdate(), onUpdate = nullptr;
    }
    void LateUpdate() override {
        seenInLate.push_back(target->position());
        turnInLate.push_back(target->rotation());
        if (onLate) onLate(), onLate = nullptr;
    }
};

class InterpolationTest : public PhysicsTest {
protected:
    PoseProbe* probe = nullptr;

    // A weightless cart gliding along x at 2 m/s and turning about y.
    GameObject* Cart(bool smooth) {
        Physics::gravity = Vector3::zero();
        GameObject* cart = Box("cart", {0, 0, 0}, Vector3::one(), Motion::Dynamic, false, false);
        Body(cart)->interpolation = smooth ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
        Body(cart)->velocity = {2, 0, 0};
        Body(cart)->angularVelocity = {0, 1, 0};
        world.BeginBuild();
        probe = world.CreateGameObject("probe")->AddComponent<PoseProbe>();
        probe->target = cart->transform();
        world.EndBuild();
        return cart;
    }

    // The same in place of the cart and probe of an earlier case.
    GameObject* FreshCart(bool smooth) {
        if (GameObject* old = world.Find("cart")) world.Destroy(old);
        if (probe) world.Destroy(probe->gameObject());
        world.Step(0);
        return Cart(smooth);
    }
};

TEST_F(InterpolationTest, MidStepFrameDrawsTheBlendOfTheLastTwoSteps) {
    GameObject* cart = Cart(true);
    world.Step(kStep); // one step: 0 -> 0.04 m
    world.Step(kStep * 0.5f); // half way to the next step, none taken
    EXPECT_NEAR(probe->seenInUpdate.back().x, 0.04f, 1e-5f); // game logic: the simulated pose
    EXPECT_NEAR(probe->seenInLate.back().x, 0.02f, 1e-5f);   // drawing: half way between 0 and 0.04
    Quaternion half = Quaternion::Slerp(Quaternion::identity(), Body(cart)->rotation(), 0.5f);
    EXPECT_NEAR(Quaternion::Angle(probe->turnInLate.back(), half), 0.f, 0.01f);
    // Outside the frame's drawing the Transform is the simulated pose again.
    EXPECT_NEAR(cart->transform()->position().x, 0.04f, 1e-5f);
    EXPECT_EQ(cart->transform()->position(), Body(cart)->position());
}

TEST_F(InterpolationTest, AtSixtyFramesTheDrawnCartMovesEvenlyWhereTheSimulatedOneStalls) {
    struct Case {
        bool smooth;
        bool even;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smooth ? "interpolated" : "plain");
        FreshCart(c.smooth);
        world.StepFrames(5, 1.f / 60.f); // settle the history
        probe->seenInLate.clear();
        world.StepFrames(30, 1.f / 60.f);
        float least = 1e9f, most = 0;
        for (size_t i = 1; i < probe->seenInLate.size(); ++i) {
            const float d = probe->seenInLate[i].x - probe->seenInLate[i - 1].x;
            least = std::min(least, d), most = std::max(most, d);
        }
        if (c.even) {
            EXPECT_NEAR(least, 2.f / 60.f, 2e-3f);
            EXPECT_NEAR(most, 2.f / 60.f, 2e-3f);
        } else {
            EXPECT_NEAR(least, 0.f, 1e-6f); // every sixth frame has no step
        }
    }
}

TEST_F(InterpolationTest, BodiesPutSomewhereByCodeSnapThere) {
    const Vector3 far{100, 0, 50};
    struct Case {
        const char* name;
        bool inLate; // moved while drawn, not before
        std::function<void(GameObject*)> move;
    } cases[] = {
        {"Transform in Update", false, [&](GameObject* go) { go->transform()->SetPosition(far); }},
        {"Rigidbody in Update", false, [&](GameObject* go) { Body(go)->SetPosition(far); }},
        {"Transform in LateUpdate", true, [&](GameObject* go) { go->transform()->SetPosition(far); }},
        {"Rigidbody in LateUpdate", true, [&](GameObject* go) { Body(go)->SetPosition(far); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* cart = FreshCart(true);
        world.StepFrames(7, 1.f / 60.f);
        (c.inLate ? probe->onLate : probe->onUpdate) = [&] { c.move(cart); };
        world.Step(1.f / 60.f);
        if (!c.inLate) { EXPECT_EQ(probe->seenInLate.back(), far); } // drawn where it was put, that frame
        EXPECT_EQ(cart->transform()->position(), far);           // kept after drawing
        // From then on it is drawn near the new place, never on the way from the old one.
        for (int i = 0; i < 6; ++i) {
            world.Step(1.f / 60.f);
            EXPECT_LT(Vector3::Distance(probe->seenInLate.back(), far), 0.5f);
        }
    }
}

// Moved by the step (MovePosition/MoveRotation) rather than put there: a standing cart is drawn
// on its way into the new pose over the frames of that step, never jumping there, and ends on it.
TEST_F(InterpolationTest, BodiesMovedThroughTheStepAreDrawnOnTheirWay) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> move;
        std::function<float(size_t)> share; // how far frame i's drawn pose is along the move
    } cases[] = {
        {"MoveRotation", [](GameObject* go) { Body(go)->MoveRotation(Quaternion::AngleAxis(30, Vector3::up())); },
         [&](size_t i) { return Quaternion::Angle(Quaternion::identity(), probe->turnInLate[i]) / 30.f; }},
        {"MovePosition", [](GameObject* go) { Body(go)->MovePosition({1, 0, 0}); },
         [&](size_t i) { return probe->seenInLate[i].x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* cart = FreshCart(true);
        Body(cart)->velocity = Vector3::zero();
        Body(cart)->angularVelocity = Vector3::zero();
        world.StepFrames(7, 1.f / 60.f);
        ASSERT_EQ(Body(cart)->position(), Vector3::zero());
        probe->onUpdate = [&] { c.move(cart); };
        const size_t from = probe->seenInLate.size();
        world.StepFrames(6, 1.f / 60.f);
        int onTheWay = 0;
        float last = 0;
        for (size_t i = from; i < probe->seenInLate.size(); ++i) {
            const float share = c.share(i);
            EXPECT_GE(share, last - 1e-4f) << "frame " << i - from;
            EXPECT_LE(share, 1.f + 1e-4f) << "frame " << i - from;
            onTheWay += share > 0.05f && share < 0.95f;
            last = share;
        }
        EXPECT_GE(onTheWay, 1) << "drawn between the old and the new pose on the step's frames";
        EXPECT_NEAR(last, 1.f, 1e-4f);
    }
}

// A small scene with contacts, a stack, a spinning body and a body under a moving body's object.
void BuildPile(World& w, bool smooth) {
    auto mode = smooth ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
    w.BeginBuild();
    auto box = [&](const char* name, Vector3 at, Vector3 size, bool body, Transform* parent = nullptr) {
        GameObject* go = w.CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->localPosition = at;
        go->AddComponent<BoxCollider>()->size = size;
        if (body) {
            auto* rb = go->AddComponent<Rigidbody>();
            rb->interpolation = mode;
            return rb;
        }
        return static_cast<Rigidbody*>(nullptr);
    };
    box("ground", {0, -0.5f, 0}, {40, 1, 40}, false);
    for (int i = 0; i < 4; ++i) box("stack", {0.1f * static_cast<float>(i), 0.5f + 1.05f * static_cast<float>(i), 0}, Vector3::one(), true);
    Rigidbody* thrown = box("thrown", {-6, 2, 0.2f}, Vector3::one(), true);
    thrown->velocity = {9, 1, 0};
    thrown->angularVelocity = {1, 4, 2};
    Rigidbody* carrier = box("carrier", {5, 0.6f, 5}, {2, 1, 2}, true);
    carrier->velocity = {0, 0, -3};
    box("rider", {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, true, carrier->transform());
    w.EndBuild();
}

TEST(InterpolationResults, SimulationIsTheSameWithSmoothedDrawingOnAndOff) {
    Debug::SetQuiet(true);
    ResetProcessState();
    World plain, smooth;
    BuildPile(plain, false);
    BuildPile(smooth, true);
    std::vector<Rigidbody*> a = plain.FindObjectsOfType<Rigidbody>(), b = smooth.FindObjectsOfType<Rigidbody>();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 7u);
    for (int frame = 0; frame < 240; ++frame) {
        const float dt = frame % 3 == 2 ? 0.03f : 1.f / 60.f; // uneven frames too
        plain.Step(dt);
        smooth.Step(dt);
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(a[i]->gameObject()->name + " at frame " + std::to_string(frame));
            ASSERT_EQ(a[i]->position(), b[i]->position());
            ASSERT_EQ(a[i]->rotation(), b[i]->rotation());
            ASSERT_EQ(a[i]->velocity, b[i]->velocity);
            ASSERT_EQ(a[i]->angularVelocity, b[i]->angularVelocity);
            ASSERT_EQ(a[i]->transform()->localPosition, b[i]->transform()->localPosition);
            ASSERT_EQ(a[i]->transform()->localRotation, b[i]->transform()->localRotation);
        }
    }
    EXPECT_GT(Vector3::Distance(a[4]->position(), {-6, 2, 0.2f}), 3.f); // things did move
    ResetProcessState();
    Debug::SetQuiet(false);
}

} // namespace
} // namespace physics_test
