/*
 * Checks how an animator changes state and poses a child object, by stepping a world in fixed 0.1
 * s frames and reading back a blade's yaw. The fixture builds a new machine, clip and controller
 * for each test, so a test may change the controller freely. Tests set a parameter or start a
 * clip, run some frames, then read the state, its time or the pose. A full turn takes one second,
 * which makes a frame worth 36 degrees.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"

namespace {
using namespace engine;

// A machine whose "Blade" child spins once a second while "On".
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetQuiet(true);
        machine = world.CreateGameObject("plow");
        blade = world.CreateGameObject("Blade");
        blade->transform()->SetParent(machine->transform(), false);
        auto spin = std::make_shared<AnimationClip>("Spin", 1.f, true);
        // 0 and 360 are the same orientation, so the blade turns only if the clip blends the
        // angles as numbers: 0.3 s then gives 108.
        spin->Rotation("Blade", 0.f, {0, 0, 0}).Rotation("Blade", 1.f, {0, 360, 0});
        auto controller = std::make_shared<AnimatorController>();
        controller->AddState("Idle").AddState("Working", spin).AddBoolSwitch("On", "Idle", "Working");
        controller->AddParameter("Bump", AnimatorParameterType::Trigger);
        animator = machine->AddComponent<Animator>();
        animator->controller = controller;
    }
    void TearDown() override { Debug::SetQuiet(false); }

    float Yaw() const { return blade->transform()->localEulerAngles().y; }
    void Frames(int n) { world.StepFrames(n, 0.1f); }

    World world;
    GameObject* machine = nullptr;
    GameObject* blade = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolSwitchesTheLoopingClipOnAndOff) {
    Frames(3);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(Yaw(), 0.f, 1e-3f);
    animator->SetBool("On", true);
    Frames(3); // the switch happens at the start of the first frame, then each frame adds 0.1 s
    EXPECT_EQ(animator->currentStateName(), "Working");
    EXPECT_NEAR(Yaw(), 108.f, 0.01f);
    Frames(11); // 1.4 s: wrapped past a full turn
    // 14 frames of 36 degrees make 504, and 504 - 360 = 144.
    EXPECT_NEAR(Yaw(), 144.f, 0.01f);
    animator->SetBool("On", false);
    Frames(5);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(Yaw(), 144.f, 0.01f) << "the pose holds where the clip stopped";
}

TEST_F(AnimatorTest, DisablingFreezesTheStateAndPose) {
    animator->SetBool("On", true);
    Frames(2);
    float t = animator->stateTime();
    float yaw = Yaw();
    animator->SetEnabled(false);
    Frames(5);
    EXPECT_FLOAT_EQ(animator->stateTime(), t);
    EXPECT_FLOAT_EQ(Yaw(), yaw);
    animator->SetEnabled(true);
    Frames(1);
    // The 0.5 s spent disabled is not made up; time goes on from where it stood.
    EXPECT_NEAR(animator->stateTime(), t + 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, ZeroTimeScaleHoldsUnlessUnscaled) {
    animator->SetBool("On", true);
    Frames(1);
    world.time.timeScale = 0.f;
    float t = animator->stateTime();
    Frames(3);
    EXPECT_FLOAT_EQ(animator->stateTime(), t);
    // Unscaled time ignores `timeScale`, so three frames add 0.3 s although scaled time stands
    // still.
    animator->updateMode = Animator::UpdateMode::UnscaledTime;
    Frames(3);
    EXPECT_NEAR(animator->stateTime(), t + 0.3f, 1e-4f);
}

TEST_F(AnimatorTest, TriggerIsUsedUpByItsTransition) {
    animator->controller->AddTransition("", "Idle", {{"Bump", AnimatorCondition::Mode::If, 0.f}});
    animator->SetBool("On", true);
    // Enters "Working" at once, so "Bump" has a state to leave in the first frame. "On" is still
    // true then, yet "Idle" is expected: the way back waits for the next frame.
    animator->Play("Working");
    animator->SetTrigger("Bump");
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Bump"));
    Frames(2); // "On" takes it back and the spent trigger does not pull it out again
    EXPECT_EQ(animator->currentStateName(), "Working");
}

TEST_F(AnimatorTest, UnknownNamesAreIgnored) {
    animator->SetBool("Missing", true);
    animator->SetFloat("On", 2.f); // wrong kind
    animator->Play("NoSuchState");
    EXPECT_FALSE(animator->GetBool("Missing"));
    EXPECT_FALSE(animator->GetBool("On"));
    // No frame has run yet, so the first state added must already be current.
    EXPECT_EQ(animator->currentStateName(), "Idle");
    Animator bare;
    EXPECT_EQ(bare.currentStateName(), "");
}

TEST_F(AnimatorTest, AnimationPlaysOnceThenStopsAtTheEnd) {
    auto press = std::make_shared<AnimationClip>("Release", 0.3f, false);
    press->Scale("", 0.f, {0.8f, 0.8f, 1}).Scale("", 0.3f, {1, 1, 1});
    auto* anim = blade->AddComponent<Animation>();
    anim->AddClip(press);
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_TRUE(anim->Play("Release"));
    // Play poses the object at time 0 straight away, before a frame has run.
    EXPECT_NEAR(blade->transform()->localScale.value().x, 0.8f, 1e-4f);
    Frames(1);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_NEAR(blade->transform()->localScale.value().x, 0.8f + 0.2f / 3.f, 1e-3f);
    Frames(3);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(blade->transform()->localScale.value().x, 1.f);
    anim->Play();
    anim->Stop();
    Frames(2);
    // Play went back to 0.8 and Stop leaves the pose there, neither finishing the clip nor undoing
    // it.
    EXPECT_FLOAT_EQ(blade->transform()->localScale.value().x, 0.8f);
    blade->SetActive(false);
    EXPECT_FALSE(anim->Play());
}

} // namespace

namespace {
// The joints a playing clip moves are found once; one destroyed and made again, or made only after
// the clip started, is still posed.
TEST_F(AnimatorTest, AJointReplacedOrAddedWhilePlayingIsStillPosed) {
    animator->SetBool("On", true);
    Frames(3);
    EXPECT_GT(Yaw(), 1.f);
    engine::Destroy(blade);
    // Runs a frame with no blade at all. Until `blade` is set again it refers to the destroyed
    // object, so Yaw must not be called here.
    Frames(1);
    blade = world.CreateGameObject("Blade");
    blade->transform()->SetParent(machine->transform(), false);
    Frames(2);
    // Six frames in, the clip stands at 216 degrees. The new blade began unturned, so its yaw can
    // only come from the clip.
    EXPECT_GT(Yaw(), 1.f) << "the new blade turns";
}
} // namespace
