// The race camera: the chase view's follow at racing speed, reversing, the field of view, switching
// to the helmet view by key and by the race interface's button, and its interior list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GarageTestWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/race/Mako_CarCamera.h"

namespace racing {
namespace {

using engine::GameObject;
using engine::Vector3;

float Horizontal(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Drives its object round a circle at a set speed, one physics step at a time.
class Circler final : public engine::Component {
public:
    float speed = 50, radius = 150, angle = 0;
    void FixedUpdate() override {
        angle += speed / radius * gameObject()->world().time.deltaTime;
        transform()->SetPositionAndRotation({radius * std::cos(angle), 0.5f, radius * std::sin(angle)},
                                            engine::Quaternion::Euler(0, -angle * 57.29578f, 0));
    }
};

// A car (a plain object, or one with a body) with a helmet camera, and a rig following it.
class CarCameraTest : public ::testing::Test {
protected:
    CarCameraTest() {
        engine::ResetProcessState();
        engine::Debug::SetQuiet(true);
    }
    ~CarCameraTest() override {
        engine::Debug::SetQuiet(false);
        engine::ResetProcessState();
    }
    // Builds in a fresh world.
    void Build(bool body, std::vector<const char*> interior = {}, bool arrow = true) {
        world = std::make_unique<engine::World>();
        world->GetOrAddSystem<engine::InputSystem>();
        world->BeginBuild();
        car = world->CreateGameObject("Car");
        car->transform()->SetPositionAndRotation({0, 0.5f, 0}, engine::Quaternion::Euler(0, 30, 0));
        if (body) {
            rb = car->AddComponent<engine::Rigidbody>();
            rb->useGravity = false;
        }
        GameObject* eyes = world->CreateGameObject("Helmet Camera");
        eyes->transform()->SetParent(car->transform(), false);
        helmet = eyes->AddComponent<engine::Camera>();
        helmet->SetEnabled(false);
        if (arrow) world->CreateGameObject("Player Arrow");
        GameObject* rig = world->CreateGameObject("Camera Rig");
        GameObject* chaseObject = world->CreateGameObject("Main Camera");
        chaseObject->transform()->SetParent(rig->transform(), false);
        chase = chaseObject->AddComponent<engine::Camera>();
        cam = rig->AddComponent<Mako_CarCamera>();
        cam->carCamera = chase;
        cam->car = car->transform();
        cam->distance = 6;
        cam->height = 2;
        cam->DefaultFOV = 60;
        cam->zoomRatio = 10;
        for (const char* name : interior) {
            GameObject* go = name ? world->CreateGameObject(name) : nullptr;
            cam->interiorCameraComponents.emplace_back(go);
        }
        world->EndBuild();
    }
    void PressKey() {
        engine::Input::SetKey(engine::KeyCode::C, true);
        world->Step(1 / 60.f);
        engine::Input::SetKey(engine::KeyCode::C, false);
        world->Step(1 / 60.f);
    }

    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    GameObject* car = nullptr;
    engine::Rigidbody* rb = nullptr;
    engine::Camera *chase = nullptr, *helmet = nullptr;
    Mako_CarCamera* cam = nullptr;
};

TEST_F(CarCameraTest, FollowsAtRacingSpeedWithTheCarHeldStillOnScreen) {
    // The car only moves in physics steps; frames come at 60 a second, or exactly at the physics step.
    for (float frame : {1 / 60.f, 0.02f}) {
        SCOPED_TRACE(frame);
        Build(false);
        auto* circler = car->AddComponent<Circler>();
        world->StepSeconds(3, frame); // settled behind the car
        std::vector<float> yawSteps;
        float lastYaw = cam->transform()->eulerAngles().y;
        for (int i = 0; i < 60; ++i) {
            world->Step(frame);
            const engine::Transform* rig = cam->transform();
            const Vector3 toCar = car->transform()->position() - rig->position();
            EXPECT_NEAR(Horizontal(toCar), cam->distance, 1e-3f) << "frame " << i;
            EXPECT_NEAR(rig->position().y, 0.5f + cam->height, 0.01f);
            EXPECT_GT(Vector3::Dot(rig->forward(), toCar.normalized()), 0.99999f) << "the car stays where it is on screen";
            const float yaw = rig->eulerAngles().y;
            yawSteps.push_back(engine::Mathf::DeltaAngle(lastYaw, yaw));
            lastYaw = yaw;
        }
        // Behind the car: within the damping's lag of its heading, never in front or beside it.
        const float lag = engine::Mathf::DeltaAngle(cam->transform()->eulerAngles().y, car->transform()->eulerAngles().y);
        EXPECT_LT(std::fabs(lag), 12.f);
        // The turn is followed smoothly: every frame turns the view by nearly the same amount, also
        // when a frame had no physics step or two.
        float mean = 0;
        for (float s : yawSteps) mean += s / static_cast<float>(yawSteps.size());
        EXPECT_GT(std::fabs(mean), 0.1f) << "the view turns with the car";
        for (float s : yawSteps) EXPECT_NEAR(s, mean, std::fabs(mean) * 0.25f);
        (void)circler;
    }
}

TEST_F(CarCameraTest, ReversingAtSpeedFacesTheCarAndTheViewNarrowsAtAStandstill) {
    Build(true);
    world->StepSeconds(0.5, 0.02f);
    EXPECT_FLOAT_EQ(chase->fieldOfView, 60.f) << "at a standstill the default field of view";
    const struct {
        float backwards, vertical, aimOffset;
    } cases[] = {
        {3, -1, 180},    // reversing fast with full reverse input: looks at the car's front
        {3, -0.6f, 0},   // part input
        {0.3f, -1, 0},   // too slow
        {-3, -1, 0},     // going forward with the brake on
        {3, 0, 0},       // rolling back with no input
    };
    for (const auto& c : cases) {
        rb->velocity = -car->transform()->forward() * c.backwards;
        rb->angularVelocity = {};
        engine::Input::SetAxis("Vertical", c.vertical);
        world->StepSeconds(0.04, 0.02f);
        EXPECT_NEAR(engine::Mathf::DeltaAngle(car->transform()->eulerAngles().y + c.aimOffset, cam->rotationVector.y), 0, 0.01f)
            << c.backwards << " " << c.vertical;
    }
    // A body flung at an absurd speed widens the view only so far.
    rb->velocity = car->transform()->forward() * 1e6f;
    world->StepSeconds(0.02, 0.02f);
    EXPECT_LE(chase->fieldOfView, 150.f);
    rb->velocity = {};
    // Held in reverse, the rig swings round in front of the car.
    rb->velocity = -car->transform()->forward() * 3;
    engine::Input::SetAxis("Vertical", -1);
    world->StepSeconds(3, 0.02f);
    const Vector3 toRig = cam->transform()->position() - car->transform()->position();
    EXPECT_GT(Vector3::Dot(toRig, car->transform()->forward()), 5.f);
    engine::Input::ClearAxis("Vertical");
}

TEST_F(CarCameraTest, TheKeySwitchesViewsAndTheirObjects) {
    Build(false, {"Dash", "Mirror", "Placeholder", "Visor"});
    world->Step(1 / 60.f);
    GameObject* arrow = cam->interiorCameraComponents[2].get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->name, "Player Arrow") << "entry 2 becomes the player arrow";
    auto shows = [&](bool helmetView) {
        EXPECT_EQ(cam->cameraType == Mako_CarCamera::CameraType::HelmetCamera, helmetView);
        EXPECT_EQ(chase->enabled(), !helmetView);
        EXPECT_EQ(helmet->enabled(), helmetView);
        EXPECT_EQ(engine::Camera::main(), helmetView ? helmet : chase);
        EXPECT_EQ(cam->transform()->parent(), helmetView ? car->transform() : nullptr);
        for (size_t i : {0u, 1u, 3u}) EXPECT_EQ(cam->interiorCameraComponents[i]->activeSelf(), helmetView) << i;
        EXPECT_EQ(arrow->activeSelf(), !helmetView);
    };
    shows(false);
    PressKey();
    shows(true);
    PressKey();
    shows(false);
    cam->CycleCamera();
    world->Step(1 / 60.f);
    shows(true);
}

// A short interior list keeps its entries, and a missing player arrow or entry is skipped.
TEST_F(CarCameraTest, AnyInteriorListIsSafe) {
    const struct {
        std::vector<const char*> interior;
        bool arrow;
    } cases[] = {{{}, true}, {{"A"}, true}, {{"A", "B"}, true}, {{"A", "B", "C"}, false}, {{nullptr, "B", "C", nullptr}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interior.size());
        Build(false, c.interior, c.arrow);
        world->Step(1 / 60.f);
        ASSERT_EQ(cam->interiorCameraComponents.size(), c.interior.size());
        for (size_t i = 0; i < c.interior.size(); ++i) {
            GameObject* go = cam->interiorCameraComponents[i].get();
            if (i == 2) {
                EXPECT_EQ(go != nullptr, c.arrow);
                continue;
            }
            EXPECT_EQ(go != nullptr, c.interior[i] != nullptr);
            if (go) { EXPECT_FALSE(go->activeSelf()) << "interior objects are hidden in the chase view"; }
        }
        PressKey();
        for (size_t i = 0; i < c.interior.size(); ++i)
            if (GameObject* go = cam->interiorCameraComponents[i].get()) { EXPECT_EQ(go->activeSelf(), i != 2); }
    }
}

} // namespace

namespace testing {
namespace {

float Dist(engine::Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Where a transform is while the frame is drawn (LateUpdate), frame by frame.
class DrawnPlace final : public engine::Component {
public:
    engine::Transform* target = nullptr;
    std::vector<Vector3> seen;
    void LateUpdate() override { seen.push_back(target->position()); }
};

// The real race: the chase view behind the player's car at speed, the key and the interface's button.
TEST_F(GarageTest, TheRaceCameraFollowsThePlayersCarAndSwitchesToTheHelmet) {
    keys::CURRENTVERSION.Set("1.04");
    Open();
    ASSERT_TRUE(world.LoadScene("0City Circuit"));
    world.StepSeconds(1.0, 0.02f);
    auto* cam = world.FindObjectOfType<Mako_CarCamera>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->carCamera.get(), nullptr);
    EXPECT_NEAR(cam->carCamera->fieldOfView, cam->DefaultFOV, 0.2f) << "on the grid, standing";
    world.StepSeconds(2.5, 0.02f); // the countdown is over
    GameObject* car = world.Find("Player");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(cam->car.get(), car->transform());
    // Every racer is drawn smoothly between physics steps.
    for (auto* body : world.FindObjectsOfType<engine::Rigidbody>())
        if (body->GetComponent<engine::VehicleController>()) {
            EXPECT_EQ(body->interpolation, engine::RigidbodyInterpolation::Interpolate) << body->gameObject()->name;
        }
    auto* drawn = world.CreateGameObject("Drawn")->AddComponent<DrawnPlace>();
    drawn->target = car->transform();
    engine::Input::SetAxis("Vertical", 1.f);
    world.StepSeconds(4.0, 1 / 60.f);
    EXPECT_GT(car->GetComponent<engine::VehicleController>()->speed, 60.f);
    // The rig follows the car where it is drawn, so the car holds its place on screen.
    const Vector3 toCar = drawn->seen.back() - cam->transform()->position();
    EXPECT_NEAR(Dist(toCar), cam->distance, 0.01f);
    // At 60 frames a second the drawn car moves on every frame, none twice as far as the one before.
    ASSERT_GT(drawn->seen.size(), 12u);
    for (size_t i = drawn->seen.size() - 12; i < drawn->seen.size(); ++i) {
        const float step = Dist(drawn->seen[i] - drawn->seen[i - 1]), before = Dist(drawn->seen[i - 1] - drawn->seen[i - 2]);
        EXPECT_GT(step, 0.6f * before) << "frame " << i;
        EXPECT_LT(step, 1.6f * before) << "frame " << i;
    }
    EXPECT_GT(Vector3::Dot(toCar.normalized(), car->transform()->forward()), 0.7f) << "behind the car";
    EXPECT_GT(cam->carCamera->fieldOfView, cam->DefaultFOV);

    engine::Camera* helmet = cam->helmetCamera.get();
    ASSERT_NE(helmet, nullptr) << "the car's own helmet camera";
    EXPECT_TRUE(helmet->transform()->IsChildOf(car->transform()));
    engine::Input::SetKey(cam->cameraSwitchKey, true);
    Frames(1);
    engine::Input::SetKey(cam->cameraSwitchKey, false);
    Frames(1);
    EXPECT_EQ(engine::Camera::main(), helmet);
    EXPECT_FALSE(cam->carCamera->enabled());
    Press("Camera Switch Button");
    EXPECT_EQ(engine::Camera::main(), cam->carCamera.get());
    engine::Input::ClearAxis("Vertical");
}

} // namespace
} // namespace testing
} // namespace racing
