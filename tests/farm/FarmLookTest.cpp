// The farm as the player sees, hears and drives it: the dressing of the real farm scene, the
// on-screen controls by "ControlID", engine sound by "Sounds", the look's designer data.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "farm/gameplay/Layouts.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/EventSystem.h"
#include "platform/vehicle/TouchControl.h"
#include "platform/vehicle/TouchControls.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSounds.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmScene.h"
#include "tests/farm/DataFileErrors.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;
using testing::FarmTest;

// Runs the farm the way the game does, through the registered scene, where other tests call the
// scene builder directly. LoadFarm has to come first in a test: Tractor and Ahead both go through
// gm, which is null until then.
class FarmLookTest : public FarmTest {
protected:
    GameManager* LoadFarm() {
        keys::TutorialID.Set(3); // a later start: no intro in front of the farm
        RegisterFarmScenes(world);
        world.LoadScene(kFarmSceneIndex);
        world.Step(0.02f);
        world.Step(0.02f);
        gm = world.FindObjectOfType<GameManager>();
        return gm;
    }
    engine::VehicleController* Tractor() const { return gm->ChosenTractor(); }
    // How far the tractor has gone along its own heading since `from`.
    float Ahead(Vector3 from) const {
        // Projected on the heading the tractor has now, not the one it had at `from`, so sideways
        // drift adds nothing and backing up counts as negative. A move of (1, 0, 8) while facing
        // +z gives 8.
        const Vector3 d = Tractor()->transform()->position() - from;
        return Vector3::Dot(d, Tractor()->transform()->forward());
    }
    // Replaced by each LoadFarm, so a test that resets and loads again in a loop works on the new
    // farm's manager.
    GameManager* gm = nullptr;
};

// The mesh colours a renderer draws, for telling paint jobs apart.
std::vector<engine::Color> Colours(GameObject* model) {
    // Inactive children are included and filters without a mesh are skipped. The colours come in
    // traversal order, so two models built alike give equal lists exactly when every vertex colour
    // agrees.
    std::vector<engine::Color> out;
    for (auto* f : model->GetComponentsInChildren<engine::MeshFilter>(true))
        if (f->mesh()) out.insert(out.end(), f->mesh()->colors.begin(), f->mesh()->colors.end());
    return out;
}

TEST_F(FarmLookTest, TheFarmIsDrawnUnderASunWithFogAndFollowedByTheCamera) {
    // Stored ahead of the load, so the camera is checked against a tractor picked by the store and
    // not just the one a fresh store gives.
    keys::VehicleId.Set(2);
    LoadFarm();
    engine::Camera* camera = engine::Camera::MainIn(world);
    ASSERT_NE(camera, nullptr);
    auto* follow = camera->GetComponent<engine::VehicleCamera>();
    ASSERT_NE(follow, nullptr) << "the drawing camera is the follow camera";
    EXPECT_EQ(follow->target.get(), Tractor()->transform());
    // Behind and above the tractor, looking at it.
    const Vector3 toCamera = camera->transform()->position() - Tractor()->transform()->position();
    // The dot product is the camera's offset along the tractor's heading: below -5 means more than
    // 5 m behind it. The height is checked apart, on y.
    EXPECT_LT(Vector3::Dot(toCamera, Tractor()->transform()->forward()), -5.f);
    EXPECT_GT(toCamera.y, 2.f);
    // The z of a viewport point is its distance in front of the camera, so a positive value means
    // the tractor is not behind the lens.
    EXPECT_GT(camera->WorldToViewportPoint(Tractor()->transform()->position()).z, 0.f);

    engine::Light* sun = engine::Light::Sun(world);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->shadows, engine::LightShadows::Soft);
    // For a direction of length 1, a y of -0.3 is a sun about 17 degrees above the horizon;
    // anything lower fails.
    EXPECT_LT(sun->direction().y, -0.3f) << "the sun shines down";
    EXPECT_TRUE(engine::RenderSettings::fog);
    EXPECT_GT(engine::RenderSettings::fogEndDistance, engine::RenderSettings::fogStartDistance);
}

TEST_F(FarmLookTest, EveryVehicleMachineAndBuildingHasAModelAndTheTractorsTheirOwnPaint) {
    LoadFarm();
    ASSERT_EQ(gm->Vehicles.size(), 7u);
    // Each tractor's colours go in as one flat list, and equal lists collapse in the set. Six
    // entries at the end therefore prove that no two tractors share a paint.
    std::set<std::vector<float>> paints;
    for (size_t i = 0; i < gm->Vehicles.size(); ++i) {
        engine::VehicleController* v = gm->Vehicles[i].get();
        SCOPED_TRACE(v->gameObject()->name);
        EXPECT_FALSE(v->GetComponentsInChildren<engine::MeshRenderer>(true).empty());
        ASSERT_EQ(v->wheels.size(), 4u);
        for (const auto& w : v->wheels) {
            ASSERT_NE(w.wheel, nullptr);
            EXPECT_GT(w.radius, 0.3f);
            EXPECT_TRUE(w.wheel->IsChildOf(v->transform()));
        }
        // Slots 0 to 5 are the tractors. Slot 6 is the harvester, whose paint is left out of the
        // count.
        if (i < 6) {
            std::vector<float> paint;
            // Flattened to floats because a set needs an ordering, which a vector of floats has.
            // Alpha is dropped, so two paints that differ only in alpha count as the same.
            for (const auto& c : Colours(v->gameObject())) paint.insert(paint.end(), {c.r, c.g, c.b});
            paints.insert(paint);
        }
    }
    EXPECT_EQ(paints.size(), 6u) << "six tractors, six looks";
    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::harvesting, JobToDo::selling})
        EXPECT_FALSE(gm->MachineOf(job)->GetComponentsInChildren<engine::MeshRenderer>(true).empty()) << JobName(job);
    // This loop passes when no object has the tag; that there are shops at all is checked in
    // FarmSceneTest.cpp.
    for (GameObject* place : world.FindGameObjectsWithTag("Shop"))
        EXPECT_FALSE(place->GetComponentsInChildren<engine::MeshRenderer>(true).empty()) << place->name;
    for (const char* place : {"SeedShed", "SellingPoint", "Barns", "Trees", "Fences", "Roads", "Ground"})
        EXPECT_GE(world.Find(place)->GetComponentsInChildren<engine::MeshRenderer>(true).size(), 1u) << place;
    // The fields' ground tiles are drawn, whatever look the fields give them.
    for (engine::Transform* field : world.Find("Fields")->transform()->children())
        for (engine::Transform* tile : layout::FieldGroundOf(field->gameObject())->transform()->children())
            EXPECT_NE(tile->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr) << field->gameObject()->name;
}

TEST_F(FarmLookTest, TheKeyboardDrivesTheTractorOnItsWheelsAndFreezingPlayBrakesItToAStop) {
    world.GetOrAddSystem<engine::InputSystem>();
    LoadFarm();
    world.services.advertsAvailable = false;
    const Vector3 start = Tractor()->transform()->position();
    // The axis stays at full throttle until ClearAxis, so all three seconds are driven. Without
    // the clearing, the braking below would work against a held throttle.
    engine::Input::SetAxis("Vertical", 1);
    Seconds(3);
    EXPECT_GT(Ahead(start), 6.f);
    EXPECT_GT(Tractor()->speed, 10.f);
    // The tractor may overshoot its top speed a little: 1.5 in the unit of `speed` is the
    // allowance.
    EXPECT_LT(Tractor()->speed, Tractor()->maxSpeed + 1.5f);
    engine::Input::ClearAxis("Vertical");

    auto* body = Tractor()->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(world.Find("SeedRatesButton")->GetComponent<engine::Button>()->Press()); // freezes play, brakes
    // Counted from the press, the tractor has stopped by 2.5 s, is held kinematic at 3.5 s and is
    // free again at 5 s. Each wait has to land inside its phase, so a change to the braking or
    // holding time means new waits here.
    Seconds(2.5);
    EXPECT_LT(body->velocity.magnitude(), 0.1f);
    Seconds(1);
    EXPECT_TRUE(body->isKinematic) << "held still for a moment";
    Seconds(1.5);
    EXPECT_FALSE(body->isKinematic);
}

// One stored "ControlID" with the layout and the control kinds it must bring up. The kinds form a
// set, so a layout holding the same kind twice looks the same as one holding it once.
struct LayoutCase {
    int controlID;
    int shown; // layout shown: "ControlID" 0..3, anything else keeps the first
    std::set<engine::TouchControlKind> kinds;
};

TEST_F(FarmLookTest, ControlIDPicksTheLayoutAndEveryControlHasItsWidget) {
    using K = engine::TouchControlKind;
    const std::set<K> buttons{K::Left, K::Right, K::Brake, K::Gas};
    const LayoutCase cases[] = {{0, 0, buttons},
                                {1, 1, {K::SteeringWheel, K::Brake, K::Gas}},
                                {2, 2, {K::Left, K::Right, K::BrakePedal, K::GasPedal}},
                                {3, 3, {K::SteeringWheel, K::BrakePedal, K::GasPedal}},
                                {7, 0, buttons}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("ControlID " + std::to_string(c.controlID));
        // Each case gets a new start. The id is written after the reset and before the load, so
        // the farm comes up with this case's choice and nothing left from the previous one.
        testing::ResetProcess();
        keys::ControlID.Set(c.controlID);
        LoadFarm();
        auto* controls = gm->TractorControls->GetComponent<engine::TouchControls>();
        // All four layouts are looked at, not just the expected one, because two active layouts
        // would lie over each other on the screen.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(controls->layouts[i]->activeSelf(), i == c.shown) << i;
        std::set<K> kinds;
        for (auto* control : controls->layouts[c.shown]->GetComponentsInChildren<engine::TouchControl>()) {
            kinds.insert(control->kind);
            // The wheel and the pedals give a graded value and so need a slider. The arrows and
            // the plain gas and brake controls are either held or not.
            const bool analog = control->kind == K::SteeringWheel || control->kind == K::GasPedal || control->kind == K::BrakePedal;
            // A control may name a widget on another object. When it names none, the widget is the
            // selectable on its own object.
            engine::Selectable* widget = control->widget ? control->widget.get() : control->GetComponent<engine::Selectable>();
            ASSERT_NE(widget, nullptr);
            // Checked both ways: a graded control must have a slider, and an on-off control must
            // not.
            EXPECT_EQ(dynamic_cast<engine::Slider*>(widget) != nullptr, analog);
        }
        // Comparing whole sets catches a control that is missing as well as one that does not
        // belong in the layout.
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(FarmLookTest, HoldingTheOnScreenGasButtonDrivesTheTractor) {
    LoadFarm();
    GameObject* gas = world.Find("GasButton");
    ASSERT_NE(gas, nullptr);
    const engine::Rect r = gas->GetComponent<engine::RectTransform>()->GetScreenRect();
    const Vector3 start = Tractor()->transform()->position();
    // The press goes through the pointer at the middle of the button's screen rectangle, not
    // through the control's `pressed` flag, so the path from the screen to the wheels is tested as
    // a whole.
    engine::Input::SetMousePosition(r.center());
    engine::Input::SetMouseButton(0, true);
    Seconds(2);
    EXPECT_TRUE(gas->GetComponent<engine::TouchControl>()->pressed);
    engine::Input::SetMouseButton(0, false);
    // Letting go of the mouse only changes the input state; the control notices on the next frame.
    world.Step(0.02f);
    EXPECT_FALSE(gas->GetComponent<engine::TouchControl>()->pressed);
    EXPECT_GT(Ahead(start), 3.f);
}

// The meadow's colour noise works on any ground a data file may give, up to far beyond the farm's
// own: its lattice must not overflow (the sanitizer build reports a signed overflow).
TEST_F(FarmLookTest, AMeadowOfAnySizeGetsItsPatchesWithoutOverflow) {
    const FarmLook look = LoadFarmLook();
    // The last side is past what an int can count even in whole metres: half of 4e10 is 2e10, and
    // an int ends at about 2.1e9.
    for (float side : {800.f, 2e5f, 4e10f}) {
        SCOPED_TRACE(side);
        GameObject* meadow = BuildMeadow(world, {side, side}, look.ground, nullptr);
        const engine::Mesh* mesh = meadow->GetComponent<engine::MeshFilter>()->mesh();
        ASSERT_FALSE(mesh->colors.empty());
        // Stops at the first bad vertex, so a broken meadow gives one failure and not one for each
        // vertex.
        for (const engine::Color& c : mesh->colors) ASSERT_TRUE(std::isfinite(c.r) && std::isfinite(c.g)) << side;
        world.Destroy(meadow);
    }
}

TEST_F(FarmLookTest, TheEngineSoundsOnlyWhileSoundEffectsAreOn) {
    for (int sounds : {0, 1}) {
        SCOPED_TRACE("Sounds " + std::to_string(sounds));
        testing::ResetProcess();
        keys::Sounds.Set(sounds);
        LoadFarm();
        auto* engineSound = Tractor()->GetComponent<engine::VehicleSounds>()->engineSound.get();
        // The source and its clip are required in both cases. Otherwise the silence expected for
        // "Sounds" 1 would also come from an engine that has nothing to play.
        ASSERT_NE(engineSound, nullptr);
        ASSERT_NE(engineSound->clip, nullptr);
        Seconds(0.5);
        // The key reads the other way round from its name: 0 is sound on, 1 is sound off.
        EXPECT_EQ(engineSound->isPlaying(), sounds == 0);
        if (sounds == 0) {
            gm->MuteTractor(); // a panel opens: the engine goes quiet and stays so
            Seconds(0.5);
            EXPECT_FALSE(engineSound->isPlaying());
            // Takes effect within the call: the sound is expected to play again before another
            // frame runs.
            gm->EnableVehicleSounds();
            EXPECT_TRUE(engineSound->isPlaying());
        }
    }
}

// ------------------------------------------------------------------ the look's designer data

TEST(FarmLookData, EveryBadEntryIsNamedWithItsFile) {
    // Each case changes one entry in its own copy of the shipped file, and the messages are
    // compared as beginnings, so the loader may add more after them. Some cases lean on shipped
    // values: a fogEnd of 10 is refused only while the shipped fogStart is 10 or more. Removing
    // /controls/3 takes an element out of the array, which leaves three layouts where four are
    // expected.
    testing::ExpectEachBadEntryNamed("farm_look.json", {
        {"/sky/fogEnd", 10, "data/farm_look.json: sky.fogEnd: expected a distance beyond fogStart"},
        {"/sun/shadowStrength", 2, "data/farm_look.json: sun.shadowStrength: expected 0 to 1"},
        {"/camera/fieldOfView", 170, "data/farm_look.json: camera.fieldOfView: expected 10 to 120 degrees"},
        {"/ground/grass", "green", "data/farm_look.json: ground.grass: expected a colour"},
        {"/buildings/machineBodies/spraying", nullptr, "data/farm_look.json: buildings.machineBodies.spraying: missing"},
        {"/rigs/tractor/colliderSize", nlohmann::json::array({1, 0, 3}),
         "data/farm_look.json: rigs.tractor.colliderSize: expected 3 numbers above 0"},
        {"/controls/3", nullptr, "data/farm_look.json: controls: expected 4 layouts"},
        {"/controls/0/1/kind", "horn", "data/farm_look.json: controls[0][1].kind: expected gas, brake"},
        {"/styles/panel/sprite", "wood", "data/farm_look.json: styles.panel.sprite: expected a picture of the sprite library"},
        {"/styles/title/fontSize", 400, "data/farm_look.json: styles.title.fontSize: expected a type size from 8 to 120"},
        {"/driverShirts", nlohmann::json::array(), "data/farm_look.json: driverShirts: expected at least one colour"},
    }, [](const DataFile& f) { LoadFarmLook(f); });
}

} // namespace
} // namespace farm
