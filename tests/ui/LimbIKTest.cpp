// The animator's IK pass: two-bone limbs reaching their goals and a head looking at a point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/anim/Animator.h"
#include "platform/anim/LimbIK.h"
#include "platform/engine/Engine.h"

namespace {
using namespace engine;

// Sets the goals it is given in every IK pass.
class GoalSetter final : public Component, public AnimatorIKReceiver {
public:
    std::function<void(Animator&)> goals;
    void OnAnimatorIK(int) override {
        if (goals) goals(*GetComponent<Animator>());
    }
};

// A figure with a right arm hanging from the shoulder (two 0.3 m bones) and a head facing +z.
class LimbIKTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetQuiet(true);
        figure = world.CreateGameObject("Figure");
        shoulder = Bone("Shoulder", figure->transform(), {0.2f, 1.4f, 0});
        elbow = Bone("Elbow", shoulder, {0, -0.3f, 0});
        hand = Bone("Hand", elbow, {0, -0.3f, 0});
        head = Bone("Head", figure->transform(), {0, 1.6f, 0});
        elbowHint = Bone("Elbow Hint", figure->transform(), {0.8f, 1.1f, -0.5f});
        animator = figure->AddComponent<Animator>();
        IKLimb& arm = animator->limb(AvatarIKGoal::RightHand);
        arm.upper = shoulder;
        arm.lower = elbow;
        arm.end = hand;
        arm.hint = elbowHint;
        animator->ikHead = head;
        setter = figure->AddComponent<GoalSetter>();
    }
    void TearDown() override { Debug::SetQuiet(false); }
    Transform* Bone(const char* name, Transform* parent, Vector3 local) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetParent(parent, false);
        go->transform()->localPosition = local;
        return go->transform();
    }

    World world;
    GameObject* figure = nullptr;
    Transform *shoulder = nullptr, *elbow = nullptr, *hand = nullptr, *head = nullptr, *elbowHint = nullptr;
    Animator* animator = nullptr;
    GoalSetter* setter = nullptr;
};

TEST_F(LimbIKTest, HandReachesTargetsWithinReachAndPointsAtTheRest) {
    const Vector3 s{0.2f, 1.4f, 0};
    const struct {
        Vector3 target, expected;
    } cases[] = {
        {{0.2f, 1.4f, 0.45f}, {0.2f, 1.4f, 0.45f}},        // ahead, elbow bent
        {{0.5f, 1.2f, 0.3f}, {0.5f, 1.2f, 0.3f}},          // down and out
        {{0.0f, 1.55f, 0.2f}, {0.0f, 1.55f, 0.2f}},        // close in, sharply bent
        {{0.2f, 1.4f, 3.0f}, s + Vector3{0, 0, 0.6f}},     // out of reach: the arm straight toward it
    };
    for (const auto& c : cases) {
        setter->goals = [&](Animator& a) {
            a.SetIKPosition(AvatarIKGoal::RightHand, c.target);
            a.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        };
        world.Step(1.f / 60.f);
        EXPECT_LT((hand->position() - c.expected).magnitude(), 0.01f) << c.target.x << "," << c.target.y << "," << c.target.z;
        // The bones keep their lengths.
        EXPECT_NEAR((elbow->position() - shoulder->position()).magnitude(), 0.3f, 1e-3f);
        EXPECT_NEAR((hand->position() - elbow->position()).magnitude(), 0.3f, 1e-3f);
    }
    // The elbow bends toward its hint (out to the right and down), not up or through the body.
    setter->goals = [](Animator& a) {
        a.SetIKPosition(AvatarIKGoal::RightHand, {0.2f, 1.4f, 0.4f});
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    };
    world.Step(1.f / 60.f);
    EXPECT_GT(elbow->position().x, 0.3f);
    EXPECT_LT(elbow->position().y, 1.4f);
}

TEST_F(LimbIKTest, WeightsBlendAndAPassWithoutGoalsLeavesTheOwnPose) {
    const Vector3 rest = hand->position();
    const Vector3 target{0.2f, 1.4f, 0.45f};
    setter->goals = [&](Animator& a) {
        a.SetIKPosition(AvatarIKGoal::RightHand, target);
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
        a.SetLookAtPosition({3, 1.6f, 3});
        a.SetLookAtWeight(1);
    };
    world.Step(1.f / 60.f);
    // Half the weight: the hand goes to the point half way (it may fall short of it by its reach).
    EXPECT_LT((hand->position() - Vector3::Lerp(rest, target, 0.5f)).magnitude(), 0.01f);
    EXPECT_GT(Vector3::Dot(head->forward(), Vector3{1, 0, 1}.normalized()), 0.999f) << "the head turns to the look point";

    setter->goals = nullptr; // nobody sets goals: the limbs and head are back as the figure was made
    world.Step(1.f / 60.f);
    EXPECT_LT((hand->position() - rest).magnitude(), 1e-4f);
    EXPECT_GT(head->forward().z, 0.999f);

    // Broken values move nothing and do not poison the pose.
    EXPECT_FALSE(SolveTwoBone({shoulder, elbow, nullptr}, target, {}, 1));
    EXPECT_FALSE(SolveTwoBone({shoulder, elbow, hand}, target, {}, std::nanf("")));
    EXPECT_LT((hand->position() - rest).magnitude(), 1e-4f);
}

} // namespace
