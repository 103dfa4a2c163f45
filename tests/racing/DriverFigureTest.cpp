// The driver figure in a real kit car: hands on the wheel following the steering, the right hand to
// the gear lever and back at a gear change, the right foot on the pedal the input asks for, the head
// looking into the turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/SportsCars.h"
#include "platform/ui/Text.h"
#include "racing/race/Mako_IKDriver.h"
#include "scenes/RacingDriver.h"

namespace racing {
namespace {

using engine::Transform;
using engine::Vector3;

class DriverFigureTest : public ::testing::Test {
protected:
    DriverFigureTest() {
        engine::ResetProcessState();
        engine::Debug::SetQuiet(true);
        world.GetOrAddSystem<engine::InputSystem>();
        world.BeginBuild();
        gear = world.CreateGameObject("Gear Text")->AddComponent<engine::Text>();
        gear->text = "1";
        car = engine::SportsCars::Build(world, engine::CarModel::Coupe, engine::CarMaterials::Make("Test"), "Car");
        car->transform()->SetPositionAndRotation({10, 0, 5}, engine::Quaternion::Euler(0, 40, 0));
        AddDriver(car, engine::CarModel::Coupe, ReadDriverNumbers(), nullptr);
        world.EndBuild();
        ik = car->GetComponentInChildren<Mako_IKDriver>();
    }
    ~DriverFigureTest() override {
        engine::Input::ClearAxis("Horizontal");
        engine::Input::ClearAxis("Vertical");
        engine::Debug::SetQuiet(false);
        engine::ResetProcessState();
    }
    Transform* Part(const char* name) const {
        for (Transform* t : car->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name == name) return t;
        ADD_FAILURE() << "no " << name;
        return car->transform();
    }
    static float Gap(const Transform* a, const Transform* b) { return (a->position() - b->position()).magnitude(); }
    void Seconds(double s) { world.StepSeconds(s, 1 / 60.f); }

    engine::World world;
    engine::GameObject* car = nullptr;
    engine::Text* gear = nullptr;
    Mako_IKDriver* ik = nullptr;
};

constexpr float kReach = 0.02f; // a hand or foot this close to its point is on it

TEST_F(DriverFigureTest, HandsStayOnTheWheelAsItTurnsAndTheHeadLooksIntoTheTurn) {
    ASSERT_NE(ik, nullptr);
    Seconds(1);
    EXPECT_LT(Gap(Part("Right Hand"), Part("Grip E")), kReach);
    EXPECT_LT(Gap(Part("Left Hand"), Part("Grip W")), kReach);
    const Vector3 restLook = Part("Head")->forward();

    engine::Input::SetAxis("Horizontal", 1);
    Seconds(1.5);
    const float z = Part("Steering Wheel")->localEulerAngles().z;
    EXPECT_NEAR(engine::Mathf::DeltaAngle(z, -ik->steeringWheelRotation), 0, 1.f) << "the wheel turns fully right";
    // Hand over hand: each hand holds the grip now nearest where it held the wheel, not the one it
    // started on, which has gone round out of reach.
    EXPECT_NE(ik->leftHandObj.get(), ik->steeringW.get());
    EXPECT_NE(ik->rightHandObj.get(), ik->steeringE.get());
    for (const char* side : {"Left", "Right"}) {
        const Transform* grip = std::string(side) == "Left" ? ik->leftHandObj.get() : ik->rightHandObj.get();
        const std::string hand = std::string(side) + " Hand";
        EXPECT_LT(Gap(Part(hand.c_str()), grip), kReach) << side;
        EXPECT_TRUE(grip->IsChildOf(Part("Steering Wheel"))) << "on the rim";
    }
    const Vector3 right = car->transform()->right();
    EXPECT_GT(Vector3::Dot(Part("Head")->forward() - restLook, right), 0.1f) << "the head turns right";
    EXPECT_NEAR(ik->lookTargetPosX, ik->maxLookRight, 1e-4f) << "no further than the right limit";
    // The driver's eyes (the helmet view) turn with the head.
    EXPECT_GT(Vector3::Dot(Part("Helmet Camera")->forward(), right), 0.05f);
}

TEST_F(DriverFigureTest, AGearChangeTakesTheRightHandToTheLeverAndBack) {
    Seconds(1); // past the first reach for the lever at start
    ASSERT_EQ(ik->rightHandObj.get(), ik->rightHandTarget.get());
    gear->text = "2";
    Seconds(0.25);
    EXPECT_TRUE(ik->shifting);
    EXPECT_EQ(ik->rightHandObj.get(), ik->shiftObj.get());
    EXPECT_EQ(ik->leftFootObj.get(), ik->leftFootClutch.get());
    EXPECT_LT(Gap(Part("Right Hand"), Part("Shift Knob")), kReach);
    EXPECT_LT(Gap(Part("Left Hand"), Part("Grip W")), kReach) << "the other hand stays on the wheel";
    Seconds(0.15); // 0.35 s after the change
    EXPECT_FALSE(ik->shifting);
    EXPECT_EQ(ik->rightHandObj.get(), ik->rightHandTarget.get());
    EXPECT_EQ(ik->leftFootObj.get(), ik->leftFootIdle.get());
    Seconds(0.3);
    EXPECT_LT(Gap(Part("Right Hand"), Part("Grip E")), kReach);

    // Two changes close together: the hand stays on the lever until 0.35 s after the second.
    gear->text = "3";
    Seconds(0.2);
    gear->text = "4";
    Seconds(0.25);
    EXPECT_EQ(ik->rightHandObj.get(), ik->shiftObj.get());
    Seconds(0.15);
    EXPECT_EQ(ik->rightHandObj.get(), ik->rightHandTarget.get());
}

TEST_F(DriverFigureTest, TheRightFootGoesToThePedalTheInputAsksFor) {
    const struct {
        float vertical;
        const char* pedal;
    } cases[] = {{1, "Gas"}, {-1, "Brake"}, {0, "Right Footrest"}};
    for (const auto& c : cases) {
        engine::Input::SetAxis("Vertical", c.vertical);
        Seconds(0.6);
        EXPECT_LT(Gap(Part("Right Foot"), Part(c.pedal)), kReach) << c.pedal;
        EXPECT_LT(Gap(Part("Left Foot"), Part("Footrest")), kReach);
    }
    // Without IK the figure keeps the pose it was built in.
    ik->ikActive = false;
    Seconds(0.1);
    EXPECT_GT(Gap(Part("Right Hand"), Part("Grip E")), kReach);
}

// How much of the figure is solved follows where the drawing camera sees the car from: every frame
// near and in view, one frame in `ikFarEvery` farther off, never out of view or beyond the far limit.
TEST_F(DriverFigureTest, TheFigureIsSolvedAsOftenAsTheCameraCanSeeIt) {
    world.BeginBuild();
    auto* cam = world.CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
    world.EndBuild();
    const Vector3 car0 = car->transform()->position();
    const Vector3 back = car->transform()->forward() * -1.f;
    const struct {
        const char* name;
        float distance;
        bool facing;
        Mako_IKDriver::Detail detail;
        int passesIn8;
    } cases[] = {
        {"close behind", 8, true, Mako_IKDriver::Detail::Full, 8},
        {"farther", 60, true, Mako_IKDriver::Detail::Thinned, 2},
        {"close, looking away", 8, false, Mako_IKDriver::Detail::Off, 0},
        {"beyond the far limit", 200, true, Mako_IKDriver::Detail::Off, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 eye = car0 + back * c.distance + Vector3{0, 2, 0};
        cam->transform()->SetPosition(eye);
        cam->transform()->LookAt(c.facing ? car0 : eye - (car0 - eye));
        engine::Input::SetAxis("Horizontal", 0);
        Seconds(1);
        int passes = 0;
        const Vector3 handWas = Part("Left Hand")->position();
        engine::Input::SetAxis("Horizontal", 1); // the wheel turns: a solved figure follows it
        for (int i = 0; i < 8; ++i) {
            Seconds(1 / 60.0);
            passes += ik->animator->ikEnabled ? 1 : 0;
        }
        EXPECT_EQ(ik->detail(), c.detail);
        EXPECT_EQ(passes, c.passesIn8);
        Seconds(1.5);
        const bool moved = (Part("Left Hand")->position() - handWas).magnitude() > 1e-3f;
        EXPECT_EQ(moved, c.detail != Mako_IKDriver::Detail::Off) << "a figure out of sight keeps its last pose";
        if (moved) EXPECT_LT(Gap(Part("Left Hand"), ik->leftHandObj.get()), kReach);
    }
    // The helmet view sits in the car: always solved.
    cam->SetEnabled(false);
    Part("Helmet Camera")->GetComponent<engine::Camera>()->SetEnabled(true);
    Seconds(0.5);
    EXPECT_EQ(ik->detail(), Mako_IKDriver::Detail::Full);
    EXPECT_LT(Gap(Part("Left Hand"), ik->leftHandObj.get()), kReach);
}

} // namespace
} // namespace racing
