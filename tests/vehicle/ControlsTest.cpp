/*
 * Checks which of four on-screen layouts is shown at start, how the controls press and spring
 * back, and how their output drives a vehicle. Build makes the controls object with its layout
 * roots, Control hangs a single control under one of those roots, and Shown reads back which root
 * is active. Build has to run before the other two, because both dereference the roots it fills
 * in. A stored layout number has to be in place before the first world step, which is when the
 * controls read it.
 */
#include "VehicleFixture.h"
#include "platform/anim/Animation.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/TouchControl.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace vehicle_test {
namespace {

class ControlsTest : public VehicleTest {
protected:
    TouchControls* controls = nullptr;
    std::array<GameObject*, 4> roots{};

    // The on-screen controls object with its four layouts, built before it starts.
    void Build(int startLayout = 0) {
        world.BeginBuild();
        GameObject* go = world.CreateGameObject("TractorControls");
        controls = go->AddComponent<TouchControls>();
        controls->controlID = startLayout;
        for (int i = 0; i < 4; ++i) {
            roots[static_cast<size_t>(i)] = world.CreateGameObject("layout" + std::to_string(i));
            roots[static_cast<size_t>(i)]->transform()->SetParent(go->transform(), false);
            roots[static_cast<size_t>(i)]->SetActive(i == startLayout);
            controls->layouts[static_cast<size_t>(i)] = roots[static_cast<size_t>(i)];
        }
        world.EndBuild();
    }
    TouchControl* Control(int layout, TouchControlKind kind, const std::string& name) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetParent(roots[static_cast<size_t>(layout)]->transform(), false);
        auto* c = go->AddComponent<TouchControl>();
        c->kind = kind;
        return c;
    }
    // Gives the index of the layout whose own active flag is set, or -2 unless exactly one is.
    // With layouts 0 and 2 both active the count is 2, so the result is -2 rather than the last
    // one found.
    int Shown() const {
        int shown = -1, count = 0;
        for (int i = 0; i < 4; ++i)
            if (roots[static_cast<size_t>(i)]->activeSelf()) shown = i, ++count;
        return count == 1 ? shown : -2;
    }
};

struct LayoutCase {
    int stored;   // "ControlID"; INT32_MIN for none stored
    int expected; // layout shown after the controls start (they begin on layout 2)
};

class ControlIDTable : public ControlsTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ControlIDTable, ChoosesTheLayoutWhenTheControlsStart) {
    const LayoutCase& c = GetParam();
    if (c.stored != INT32_MIN) PlayerPrefs::SetInt(VehicleKeys::ControlID, c.stored);
    // Starting on 2 tells the fallbacks apart: a stored 99 leaves layout 2 in place, while no
    // stored number moves to layout 0.
    Build(2);
    world.Step(kStep);
    EXPECT_EQ(Shown(), c.expected);
    EXPECT_EQ(controls->controlID, c.expected);
    // Only the start reads the setting.
    PlayerPrefs::SetInt(VehicleKeys::ControlID, c.expected == 1 ? 3 : 1);
    // The number just stored is valid and differs from the layout shown (3 when that is 1,
    // otherwise 1), so reading it again would change the result.
    world.Step(kStep);
    EXPECT_EQ(Shown(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ControlIDTable,
                         ::testing::Values(LayoutCase{0, 0}, LayoutCase{1, 1}, LayoutCase{2, 2}, LayoutCase{3, 3},
                                           LayoutCase{4, 2}, LayoutCase{-1, 2}, LayoutCase{99, 2},
                                           LayoutCase{INT32_MIN, 0}));

TEST_F(ControlsTest, ReleaseAllClearsEveryControlAndPlaysItsReleaseAnimation) {
    // Without a stored number the start would fall back to layout 0 and hide the pedal and wheel,
    // which sit on layout 3.
    PlayerPrefs::SetInt(VehicleKeys::ControlID, 3);
    Build(3);
    TouchControl* gas = Control(3, TouchControlKind::GasPedal, "gas");
    TouchControl* wheel = Control(3, TouchControlKind::SteeringWheel, "wheel");
    TouchControl* hidden = Control(0, TouchControlKind::Left, "left");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Release";
    clip->length = 0.5f;
    auto* anim = hidden->gameObject()->AddComponent<Animation>();
    anim->AddClip(clip);
    gas->releaseDuration = wheel->releaseDuration = 0.16f;
    world.Step(kStep);
    gas->Drag(0.8f);
    wheel->Drag(-2.f);
    hidden->Press();
    EXPECT_FLOAT_EQ(wheel->value, -1.f);
    EXPECT_FLOAT_EQ(controls->vertical(), 0.8f);
    EXPECT_FLOAT_EQ(controls->horizontal(), -1.f); // the hidden layout's button does not count

    Time::SetTimeScale(0); // the map is open: interface time still runs
    controls->ReleaseAll();
    for (TouchControl* c : {gas, wheel, hidden}) {
        EXPECT_FALSE(c->pressed);
        EXPECT_TRUE(c->releasing());
        EXPECT_FLOAT_EQ(c->releaseProgress(), 0.f);
    }
    EXPECT_FALSE(anim->isPlaying()) << "the hidden control's animation cannot play while hidden";
    // Four frames of 0.02 s make 0.08 s of the 0.16 s release, so the pedal goes from 0.8 to 0.4
    // and the wheel from its clamped -1 to -0.5.
    world.StepFrames(4, 0.02f); // half the release: pedal and wheel spring halfway back
    EXPECT_NEAR(gas->releaseProgress(), 0.5f, 0.01f);
    EXPECT_NEAR(gas->value, 0.4f, 0.01f);
    EXPECT_NEAR(wheel->value, -0.5f, 0.01f);
    world.StepFrames(10, 0.02f);
    EXPECT_FALSE(gas->releasing());
    EXPECT_EQ(gas->value, 0.f);
    EXPECT_EQ(controls->vertical(), 0.f);
    Time::SetTimeScale(1);

    // The control left on layout 0 is now active, so its release clip can play; this is checked
    // without a step in between.
    roots[0]->SetActive(true);
    hidden->Press();
    controls->ReleaseAll();
    EXPECT_TRUE(anim->IsPlaying("Release"));
}

TEST_F(ControlsTest, AButtonWidgetHeldByThePointerPressesItsControl) {
    world.services.screen.width = 1920;
    world.services.screen.height = 1080;
    world.GetOrAddSystem<EventSystem>();
    Canvas* canvas = CreateCanvas(world, "DriveCanvas");
    RectTransform* rt = CreateUiObject(world, "GasButton", canvas->transform(), {0, 0}, {200, 200});
    rt->gameObject()->AddComponent<Image>();
    rt->gameObject()->AddComponent<Button>();
    auto* gas = rt->gameObject()->AddComponent<TouchControl>();
    gas->kind = TouchControlKind::Gas;
    // One call is one frame: it places the pointer mid-screen, on the button, sets the mouse
    // button and steps, so a press or release appears as a change between two calls.
    auto mouse = [&](bool down) {
        Input::SetMousePosition({960, 540});
        Input::SetMouseButton(0, down);
        world.Step(kStep);
    };
    mouse(false);
    mouse(true);
    EXPECT_TRUE(gas->pressed);
    EXPECT_EQ(gas->output(), 1.f);
    mouse(true);
    EXPECT_TRUE(gas->pressed);
    // Released by the game while the finger stays down: stays released until pressed anew.
    gas->ReleaseWithAnimation();
    mouse(true);
    EXPECT_FALSE(gas->pressed);
    mouse(false);
    EXPECT_FALSE(gas->pressed);
    mouse(true);
    EXPECT_TRUE(gas->pressed);
    mouse(false);
    EXPECT_FALSE(gas->pressed);
    EXPECT_TRUE(gas->releasing());
}

TEST_F(ControlsTest, OnScreenControlsDriveTheVehicle) {
    Ground();
    // Nothing is stored under the layout key here, so the start picks layout 0, the one the pedal
    // and the steering button are on.
    Build(0);
    TouchControl* gas = Control(0, TouchControlKind::Gas, "gas");
    TouchControl* right = Control(0, TouchControlKind::Right, "right");
    VehicleController* v = Tractor();
    Seconds(0.5f);
    gas->Press();
    right->Press();
    Seconds(2);
    EXPECT_EQ(v->controls.get(), controls) << "found by search";
    EXPECT_GT(v->speed, 8.f);
    EXPECT_GT(v->transform()->position().x, 0.3f);
    // Letting go of the pedal first leaves the brake key to work without throttle against it.
    controls->ReleaseAll();
    Input::SetKey(KeyCode::Space, true);
    Seconds(2);
    EXPECT_LT(v->speed, 0.5f);
}

} // namespace
} // namespace vehicle_test
