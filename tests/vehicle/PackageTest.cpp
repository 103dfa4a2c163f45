// The follow camera, vehicle sounds and driver figures.
#include "VehicleFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/DriverFigure.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleCameraSettings.h"
#include "platform/vehicle/VehiclePrefs.h"
#include "platform/vehicle/VehicleSounds.h"

#include <limits>

namespace vehicle_test {
namespace {

TEST_F(VehicleTest, FollowCameraSettlesBehindAndAboveItsTarget) {
    GameObject* car = world.CreateGameObject("car");
    car->transform()->localRotation = Quaternion::Euler(0, 90, 0); // heading +x
    auto* prefs = car->AddComponent<VehicleCameraSettings>();
    prefs->distance = 10;
    prefs->height = 4;
    GameObject* camObj = world.CreateGameObject("camera");
    // Placed far from where it belongs, so that the snap at start is visible. The goal is the
    // car's position, less the distance along its heading, plus the height: -10, 4, 0 for a car at
    // the origin facing +x.
    camObj->transform()->localPosition = {0, 50, -200};
    auto* cam = camObj->AddComponent<VehicleCamera>();
    cam->orbitInTPS = false;
    // Taking the target also brings over the distance and height from the settings component on
    // the car, which is why those are filled in beforehand.
    cam->SetTarget(car->transform());
    EXPECT_EQ(cam->distance, 10.f);
    EXPECT_EQ(cam->height, 4.f);
    world.Step(1.f / 60.f);
    // Snapped at start; afterwards it follows smoothly, not in one jump.
    EXPECT_LT(Vector3::Distance(camObj->transform()->position(), {-10, 4, 0}), 0.01f);
    // The car jumps 30 along x, so the camera's goal moves from -10 to 20; a gap above 5 after one
    // frame shows that it is still on its way.
    car->transform()->localPosition = {30, 0, 0};
    world.Step(1.f / 60.f);
    float gap = Vector3::Distance(camObj->transform()->position(), {20, 4, 0});
    EXPECT_GT(gap, 5.f);
    world.StepSeconds(3, 1.f / 60.f);
    EXPECT_LT(Vector3::Distance(camObj->transform()->position(), {20, 4, 0}), 0.05f);
    Vector3 look = camObj->transform()->forward();
    // The camera aims at a point 1 above the car's position, and a dot product above 0.999 allows
    // an error of about 2.6 degrees.
    Vector3 want = (Vector3{30, 1, 0} - camObj->transform()->position()).normalized();
    EXPECT_GT(Vector3::Dot(look, want), 0.999f);
    // The game's zoom flags do not move the camera; its distance and height do.
    cam->zoomOut = true;
    // With the car at x = 30, a distance of 20 puts the new goal at x = 10.
    cam->distance = 20;
    world.StepSeconds(3, 1.f / 60.f);
    EXPECT_LT(Vector3::Distance(camObj->transform()->position(), {10, 4, 0}), 0.05f);
}

TEST_F(VehicleTest, FollowCameraOrbitsWhileDraggedOnlyWhenAllowed) {
    GameObject* car = world.CreateGameObject("car");
    auto* cam = world.CreateGameObject("camera")->AddComponent<VehicleCamera>();
    cam->target = car->transform();
    cam->orbitSpeed = 0.5f;
    auto drag = [&](float x, bool down) {
        Input::SetMousePosition({x, 300});
        Input::SetMouseButton(0, down);
        world.Step(1.f / 60.f);
    };
    drag(100, true);
    // The first pressed frame sets the starting point; moving 60 pixels at an orbit speed of 0.5
    // then gives a yaw of 30.
    drag(160, true);
    EXPECT_NEAR(cam->orbitYaw, 30.f, 1e-3f);
    drag(160, false);
    world.StepSeconds(cam->orbitReturnDelay + 1.f, 1.f / 60.f);
    EXPECT_EQ(cam->orbitYaw, 0.f) << "swings back behind after the drag";
    cam->orbitInTPS = false; // while the game zooms
    drag(100, true);
    drag(200, true);
    EXPECT_EQ(cam->orbitYaw, 0.f);
}

class SoundsSetting : public VehicleTest, public ::testing::WithParamInterface<int> {};

TEST_P(SoundsSetting, PlayOnlyWhileSoundsIsZero) {
    const bool on = GetParam() == 0;
    // The setting is stored before the vehicle and its sounds exist, so that it can already hold
    // back a source that plays on awake.
    VehicleKeys::Sounds.Set(GetParam());
    Ground();
    VehicleController* v = Tractor();
    v->maxSpeed = 60;
    v->engineTorque = 2000;
    GameObject* go = v->gameObject();
    auto source = [&](const char* clip) {
        auto* s = go->AddComponent<AudioSource>();
        s->clip = AudioClip::Synth(clip);
        return s;
    };
    AudioSource* engine = source("engine"); // plays on awake unless the setting says no
    AudioSource* gear = source("click");
    gear->playOnAwake = false;
    AudioSource* horn = source("horn");
    horn->playOnAwake = false;
    auto* sounds = go->AddComponent<VehicleSounds>();
    sounds->engineSound = engine;
    sounds->gearSound = gear;
    sounds->hornSound = horn;
    Seconds(0.5f);
    float idle = engine->pitch;
    Input::SetAxis("Vertical", 1);
    int gearPlays = 0;
    bool hornHeard = false;
    Input::SetButton("Horn", true);
    // These 300 steps of 0.02 s are taken one at a time, so that a gear change can be matched with
    // the gear sound in the very step it happens.
    for (int i = 0; i < 300; ++i) {
        int before = v->gearChanges;
        Seconds(kStep);
        if (v->gearChanges != before && gear->isPlaying()) ++gearPlays;
        hornHeard |= horn->isPlaying();
    }
    EXPECT_EQ(sounds->soundsOn, on);
    EXPECT_GT(v->gearChanges, 0);
    EXPECT_EQ(engine->isPlaying(), on);
    EXPECT_EQ(hornHeard, on);
    if (on) {
        // The counter also covers the half second before the loop, so the two agree only if no
        // gear changed there, no step held two changes and the sound played for each one.
        EXPECT_EQ(gearPlays, v->gearChanges);
        EXPECT_GT(engine->pitch, idle + 0.1f);
        Input::SetButton("Horn", false);
        Seconds(0.1f);
        EXPECT_FALSE(horn->isPlaying());
        v->SetEnabled(false);
        sounds->SetEnabled(false); // the game mutes the vehicle it leaves
        EXPECT_FALSE(engine->isPlaying());
    } else {
        EXPECT_EQ(gearPlays, 0);
        EXPECT_EQ(sounds->enginePitch, 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, SoundsSetting, ::testing::Values(0, 1));

// Sets up a vehicle whose seat holds three driver models, with a profile card and panel that begin
// hidden, so that finding them shown is the figure's doing. An avatar number meant for the start
// has to be stored before Build, whose last step starts the figure.
class DriverFigureTest : public VehicleTest {
protected:
    DriverFigure* figure = nullptr;
    GameObject* seat = nullptr;
    GameObject* card = nullptr;
    GameObject* panel = nullptr;
    std::vector<GameObject*> models;
    int nameChecks = 0;

    void Build() {
        world.BeginBuild();
        GameObject* vehicle = world.CreateGameObject("tractor");
        seat = world.CreateGameObject("seat");
        seat->transform()->SetParent(vehicle->transform(), false);
        figure = vehicle->AddComponent<DriverFigure>();
        for (int i = 0; i < 3; ++i) {
            GameObject* m = world.CreateGameObject("driver" + std::to_string(i));
            m->transform()->SetParent(seat->transform(), false);
            models.push_back(m);
            figure->driverModels.push_back(m);
        }
        card = world.CreateGameObject("ProfileStats");
        panel = world.CreateGameObject("ProfileSelectionPanel");
        card->SetActive(false);
        panel->SetActive(false);
        figure->profileStats = card;
        figure->profileSelectionPanel = panel;
        figure->checkName = [this] { ++nameChecks; };
        world.EndBuild();
        world.Step(kStep);
    }
    // Joins the names of the models whose own flag is on, so a match with "driver1" also proves
    // the others hidden, and an empty text means none is shown. An inactive seat does not alter
    // the result.
    std::string Shown() const {
        std::string s;
        for (auto* m : models)
            if (m->activeSelf()) s += m->name;
        return s;
    }
};

TEST_F(DriverFigureTest, NoAvatarOpensTheProfileCard) {
    Build();
    EXPECT_TRUE(card->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(nameChecks, 1);
    EXPECT_EQ(figure->shownModel, -1);
}

TEST_F(DriverFigureTest, ShowsTheChosenAvatarAndAnimatesItWhileSeated) {
    // Avatar numbers count from 1, so 2 picks the model at index 1.
    VehicleKeys::AvatarID.Set(2);
    Build();
    EXPECT_EQ(Shown(), "driver1");
    EXPECT_FALSE(card->activeSelf());
    EXPECT_EQ(nameChecks, 0);
    float t0 = figure->animationTime;
    world.StepFrames(10, kStep);
    EXPECT_TRUE(figure->animating());
    EXPECT_NEAR(figure->animationTime - t0, 10 * kStep, 1e-4f);
    // The figure sits on the vehicle, not on the seat, so it stays active here and has to notice
    // that the seat is hidden; its animation clock then stands still.
    seat->SetActive(false); // the game unseats the driver of the vehicle not driven
    world.StepFrames(10, kStep);
    EXPECT_FALSE(figure->animating());
    EXPECT_NEAR(figure->animationTime - t0, 10 * kStep, 1e-4f);

    // After a new profile: all hidden, then model "AvatarID" - 1; unknown ids show none.
    VehicleKeys::AvatarID.Set(3);
    figure->ShowDriver();
    EXPECT_EQ(Shown(), "driver2");
    // This would be index 6, past the end of the three models.
    VehicleKeys::AvatarID.Set(7);
    figure->ShowDriver();
    EXPECT_EQ(Shown(), "");
}

// A stored avatar number from a damaged save shows no driver; the lowest int is no special case
// (one less than it is an overflow, which the sanitizer build reports).
TEST_F(DriverFigureTest, AnAvatarNumberBelowOneShowsNone) {
    for (int avatar : {-1, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(avatar);
        VehicleKeys::AvatarID.Set(avatar);
        // The first value is read when the figure starts, the second through ShowDriver. Building
        // again would add three more models to the list.
        if (models.empty()) Build();
        else figure->ShowDriver();
        EXPECT_EQ(Shown(), "");
        EXPECT_EQ(figure->shownModel, -1);
    }
}

} // namespace
} // namespace vehicle_test
