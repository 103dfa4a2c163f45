// The garage's orbit camera: its idle turn round the car on show, drags within its pitch limits, the
// end of a drag after a tap or a swipe, and the fading picture overlay.
#include <gtest/gtest.h>

#include <cmath>

#include "GarageTestWorld.h"
#include "platform/render/Camera.h"
#include "racing/garage/Mako_RotateAround.h"
#include "racing/race/Mako_FadeTextureOut.h"

namespace racing::testing {
namespace {

using engine::Vector2;

class GarageOrbitTest : public GarageTest {
protected:
    void Start() {
        keys::CURRENTVERSION.Set("1.04");
        Open();
        orbit = world.FindObjectOfType<Mako_RotateAround>();
        ASSERT_NE(orbit, nullptr);
        ASSERT_NE(orbit->target.get(), nullptr);
        auto* events = world.GetSystem<engine::EventSystem>();
        ASSERT_NE(events, nullptr);
        ASSERT_EQ(events->RaycastUI(kFree), world.Find("Orbit Area")) << "the showroom is free to drag here";
    }
    void Pointer(Vector2 at, bool down) {
        engine::Input::SetMousePosition(at);
        engine::Input::SetMouseButton(0, down);
        Frames(1);
    }
    // Presses at kFree, moves by `by` in `steps` frames and lets go there.
    void Drag(Vector2 by, int steps = 10) {
        Pointer(kFree, true);
        for (int i = 1; i <= steps; ++i) Pointer(kFree + by * (static_cast<float>(i) / static_cast<float>(steps)), true);
        Pointer(kFree + by, false);
    }
    float Distance() const { return (orbit->transform()->position() - orbit->target->position()).magnitude(); }
    float Pitch() const {
        const float p = orbit->transform()->eulerAngles().x;
        return p > 180 ? p - 360 : p;
    }

    static constexpr Vector2 kFree{900, 330};
    Mako_RotateAround* orbit = nullptr;
};

TEST_F(GarageOrbitTest, TurnsSlowlyRoundTheCarAndFollowsADragWithinItsLimits) {
    Start();
    const float startDistance = Distance();
    const float x0 = orbit->x;
    world.StepSeconds(2, 0.02f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(x0, orbit->x), 2 * orbit->rotationSpeed * orbit->xSpeed * 0.02f, 0.2f)
        << "the idle turn";
    EXPECT_NEAR(Distance(), startDistance, 1e-3f);
    const engine::Vector3 toCar = (orbit->target->position() - orbit->transform()->position()).normalized();
    EXPECT_GT(engine::Vector3::Dot(orbit->transform()->forward(), toCar), 0.9999f) << "it looks at the car";

    // A drag sideways turns the view by the pointer's travel; up and down tilt it, never past the limits.
    const float beforeDrag = orbit->x;
    Drag({-120, 0});
    EXPECT_NEAR(engine::Mathf::DeltaAngle(beforeDrag, orbit->x), -120 * engine::Input::kMouseAxisPerPixel * orbit->xSpeed * 0.02f,
                6.f) << "half a degree a pixel, and a little idle turn";
    const struct {
        float dy;
        float pitch;
    } drags[] = {{-600, orbit->yMaxLimit}, {-60, orbit->yMaxLimit}, {900, orbit->yMinLimit}, {1, orbit->yMinLimit}};
    for (const auto& d : drags) {
        Drag({10, d.dy});
        world.StepSeconds(0.1, 0.02f);
        EXPECT_NEAR(orbit->y, d.pitch, 1e-3f) << d.dy;
        EXPECT_NEAR(Pitch(), d.pitch, 0.01f) << d.dy;
        EXPECT_NEAR(Distance(), startDistance, 1e-3f);
    }
    // Dragged half way up from the lower limit: inside the limits, where the pointer left it.
    Drag({10, -30});
    EXPECT_GT(orbit->y, orbit->yMinLimit + 1);
    EXPECT_LT(orbit->y, orbit->yMaxLimit - 1);
}

TEST_F(GarageOrbitTest, ATapEndsTheDragAtOnceASwipeAtTheFirstCountingStep) {
    Start();
    Drag({3, 40}); // under 5 pixels across: a tap, however far up
    EXPECT_FALSE(Mako_RotateAround::isDrag);
    EXPECT_FALSE(Mako_RotateAround::isMousePressed);
    Drag({40, 40});
    EXPECT_TRUE(Mako_RotateAround::isDrag) << "a swipe keeps the drag for a moment";
    EXPECT_FLOAT_EQ(orbit->xMouseMoved, 40);
    Frames(1); // the first counting step, 0.02 s after the release, with a frame over 0.01 s
    EXPECT_FALSE(Mako_RotateAround::isDrag);
    const float x = orbit->x;
    Frames(5);
    EXPECT_GT(orbit->x, x) << "turning by itself again";
}

TEST(RotateAround, ClampAngleWrapsOnceThenClamps) {
    const struct {
        float angle, min, max, out;
    } cases[] = {{30, -20, 80, 30}, {-400, -90, 90, -40}, {400, -90, 90, 40}, {370, 0, 20, 10},
                 {-361, -360, 360, -1}, {100, -20, 80, 80}, {-30, -20, 80, -20}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Mako_RotateAround::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
}

TEST_F(GarageTest, AFadingPictureIsGoneAtItsRateAndItsObjectAfterItsLife) {
    world.BeginBuild();
    engine::GameObject* go = world.CreateGameObject("Fade");
    auto* fade = go->AddComponent<Mako_FadeTextureOut>();
    fade->fadeSpeed = 0.5f;
    fade->lifeTimer = 3;
    fade->positionX = 0.25f;
    fade->positionY = 0.1f;
    fade->width = 0.5f;
    fade->height = 0.2f;
    world.EndBuild();
    engine::Ref<engine::GameObject> kept(go);
    Frames(1);
    ASSERT_NE(fade->image(), nullptr);
    EXPECT_FLOAT_EQ(fade->timePosX, 320);
    EXPECT_FLOAT_EQ(fade->timeBoxHeight, 144);
    EXPECT_GT(fade->image()->color.a, 0.9f);
    fade->alphaWait = true; // held
    Frames(25);
    EXPECT_GT(fade->alpha, 0.9f);
    fade->fadeTextureOut();
    world.StepSeconds(1.0, 0.02f);
    EXPECT_NEAR(fade->alpha, 0.5f - 0.02f * 0.5f * 1, 0.03f);
    world.StepSeconds(1.05, 0.02f);
    EXPECT_EQ(fade->alpha, 0.f) << "invisible 2 s after it began to fade";
    EXPECT_FALSE(fade->image()->enabled());
    EXPECT_TRUE(kept) << "still there before its life is over";
    world.StepSeconds(1.0, 0.02f);
    EXPECT_FALSE(kept) << "removed after its life";
}

} // namespace
} // namespace racing::testing
