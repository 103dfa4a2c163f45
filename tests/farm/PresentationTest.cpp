// The small world and interface behaviours: distance culling of the workers on the real farm,
// flip-books, sliding panels, fades, knocks, billboards, self-removing sounds, the full-screen key.
#include <gtest/gtest.h>

#include <cmath>

#include "farm/fields/FarmerAnimation.h"
#include "farm/presentation/AlphaFade.h"
#include "farm/presentation/CameraFacingBillBoard.h"
#include "farm/presentation/DisableIt.h"
#include "farm/presentation/FlipUV.h"
#include "farm/presentation/FullScreenOption.h"
#include "farm/presentation/ImageAnim.h"
#include "farm/presentation/TraumaInducer.h"
#include "farm/presentation/UI_SlideIn.h"
#include "farm/presentation/UI_SlideInNew.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/DestroyAudio.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmPresentation.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// ------------------------------------------------------------------ culling on the real farm

class CullingTest : public testing::FarmTest {
protected:
    // The two keys are set before the scene is built, so they are already in place when its
    // objects start. One frame then runs before the tests look anything up.
    void SetUp() override {
        keys::TutorialID.Set(2);
        keys::CurrentStatus("Field1").Set("sprayed"); // its workers are out
        gm = BuildFarmScene(world, LoadFarmLayout());
        Frames(1);
        tractor = gm->ChosenTractor();
        // Kinematic, so physics does not move the tractor and it stays at the distance a test puts
        // it at while the checks run.
        tractor->GetComponent<engine::Rigidbody>()->isKinematic = true;
        culling = world.Find("Field1")->transform()->Find("Farmers")->gameObject()->GetComponent<DisableIt>();
    }
    // Counts the workers by their own active flag. The search takes in inactive objects, since
    // hidden workers would otherwise not be visited at all; each flag adds 0 or 1.
    int WorkersShown() const {
        int n = 0;
        for (FarmerAnimation* w : world.Find("Field1")->GetComponentsInChildren<FarmerAnimation>(true))
            n += w->gameObject()->activeSelf();
        return n;
    }
    GameManager* gm = nullptr;
    // Culling goes by the distance to this tractor, so the tests move it and leave the workers
    // where they are.
    engine::VehicleController* tractor = nullptr;
    DisableIt* culling = nullptr;
};

TEST_F(CullingTest, WorkersGoBeyondTheirDistanceAndComeBackWithin) {
    ASSERT_NE(culling, nullptr);
    const PresentationData data = LoadPresentationData();
    EXPECT_EQ(culling->DistanceOffset, data.farmersDistance) << "the workers' distance, not the 80 of a whole holder";
    auto* pasture = world.Find("Pasture")->GetComponent<DisableIt>();
    ASSERT_NE(pasture, nullptr);
    EXPECT_EQ(pasture->DistanceOffset, data.animalsDistance) << "a whole holder keeps the scene's distance";

    // The full count is taken before the tractor is moved. It must be above zero, or the hidden
    // cases below would pass with no workers at all.
    const int workers = WorkersShown();
    ASSERT_GT(workers, 0);
    const Vector3 middle = world.Find("Field1")->transform()->position();
    struct Case {
        float metres; // north of the field's middle, outside it
        bool shown;
    };
    // Hidden and shown take turns, so each move has to change the state and a result left over
    // from the case before cannot pass. The distances hang on the loaded data: with 100 m they
    // would be 120 hidden, 90 shown, 300 hidden and 70 shown.
    const Case cases[] = {{data.farmersDistance + 20, false}, {data.farmersDistance - 10, true},
                          {data.farmersDistance + 200, false}, {70, true}};
    for (const Case& c : cases) {
        tractor->transform()->SetPosition(middle + Vector3{0, 0.3f, c.metres});
        // Distance is checked at intervals, not each frame. Waiting a little over one interval
        // lets a check fall after the move, wherever in the interval the move came.
        Seconds(data.checkSeconds + 0.1);
        EXPECT_EQ(WorkersShown(), c.shown ? workers : 0) << c.metres << " m";
        EXPECT_EQ(culling->Near(), c.shown);
    }
}

TEST_F(CullingTest, SwitchedOffItStopsAndSwitchedOnItChecksAgain) {
    const Vector3 middle = world.Find("Field1")->transform()->position();
    const int workers = WorkersShown();
    // Switched off before the tractor leaves, so no check can see the new distance.
    culling->SetEnabled(false);
    tractor->transform()->SetPosition(middle + Vector3{0, 0.3f, 400});
    Seconds(5);
    EXPECT_EQ(WorkersShown(), workers) << "off: no checks";
    culling->SetEnabled(true);
    // The tractor has not moved since, so hiding the workers now also proves that 400 m is out of
    // range and that the first half kept them only because checking was off.
    Seconds(2.5);
    EXPECT_EQ(WorkersShown(), 0) << "on again: checking again";
}

// ------------------------------------------------------------------ interface behaviours

class UiBehaviourTest : public testing::FarmTest {
protected:
    // Screen and canvas share one size, 1280 by 720, so the panel positions in these tests can be
    // compared directly with the screen's edges.
    UiBehaviourTest() {
        world.services.screen.width = 1280;
        world.services.screen.height = 720;
        canvas = engine::CreateCanvas(world, "Canvas", 0, {1280, 720})->transform();
    }
    // Makes a 200 by 100 panel. With `active` false a test can add and set up components first,
    // and what they do on being shown then runs with those settings at SetActive(true).
    engine::RectTransform* Panel(Vector2 at, bool active = true) {
        engine::RectTransform* rt = engine::CreateUiObject(world, "Panel", canvas, at, {200, 100});
        rt->gameObject()->SetActive(active);
        return rt;
    }
    engine::Transform* canvas = nullptr;
};

TEST_F(UiBehaviourTest, AFlipBookCyclesItsPicturesAndHidesItself) {
    engine::RectTransform* rt = Panel({}, false);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    auto* anim = rt->gameObject()->AddComponent<ImageAnim>();
    anim->AnimationImage = image;
    for (const char* name : {"a", "b", "c"}) anim->ImagesForAnim.push_back(std::make_shared<engine::Sprite>(engine::Sprite{name, nullptr}));
    rt->gameObject()->SetActive(true);
    std::string seen;
    // Each look comes one 0.1 s flip after the last. From picture 0 of three the index goes 1, 2,
    // 0, 1, which reads "bcab" and includes the wrap to the start.
    for (int i = 0; i < 4; ++i) {
        Seconds(0.1);
        seen += image->sprite ? image->sprite->name : "-";
    }
    EXPECT_EQ(seen, "bcab");

    // Hidden and shown again within a frame's period: one flip a period, and the first showing's
    // hide no longer counts.
    Seconds(5);
    rt->gameObject()->SetActive(false);
    rt->gameObject()->SetActive(true);
    const int before = anim->SpriteId;
    Seconds(0.1);
    // One step, wrapped at three pictures. If the first showing's flipping still ran beside the
    // new one, the index would have moved twice.
    EXPECT_EQ(anim->SpriteId, (before + 1) % 3);
    // The first showing began about 9.5 s ago by now, past its 8 s, while the second is 4.1 s old.
    // A hide left over from the first would have struck already.
    Seconds(4);
    EXPECT_TRUE(rt->gameObject()->activeSelf()) << "the old hide was called off";
    Seconds(4.1);
    EXPECT_FALSE(rt->gameObject()->activeSelf()) << "hidden 8 s after it was shown";

    // Emptied while the panel is hidden, so the next showing starts with no pictures. The half
    // second covers several flips, where a wrap by the list's length would divide by zero.
    anim->ImagesForAnim.clear();
    rt->gameObject()->SetActive(true);
    Seconds(0.5); // nothing to show: no picture past the list
    EXPECT_TRUE(rt->gameObject()->activeSelf());
}

TEST_F(UiBehaviourTest, SlidingPanelsComeInFromTheirSideAndGoOutAlongIt) {
    struct Case {
        SlideType side;
        Vector2 openedAt; // just shown, before the first step
        bool alongX;
    };
    // The panels rest at (100, 0). From the left one starts at -1380, which is 1480 units away and
    // more than a screen's width; top and bottom start one screen height, 720, from y = 0.
    const Case cases[] = {{SlideType::FromLeft, {-1380, 0}, true},
                          {SlideType::FromTop, {100, 720}, false},
                          {SlideType::FromBottom, {100, -720}, false},
                          {SlideType::FromRight, {100, 0}, true}}; // from the right it appears in place
    for (const Case& c : cases) {
        engine::RectTransform* rt = Panel({100, 0}, false);
        auto* slide = rt->gameObject()->AddComponent<UI_SlideInNew>();
        slide->slideType = c.side;
        slide->smooth = 0.3f;
        rt->gameObject()->SetActive(true);
        const int side = static_cast<int>(c.side);
        // Read before any frame runs, so the starting place has to be set by the showing itself
        // and not by the first step of the slide.
        if (c.alongX) EXPECT_EQ(rt->anchoredPosition.x, c.openedAt.x) << side;
        else EXPECT_EQ(rt->anchoredPosition.y, c.openedAt.y) << side;
        Seconds(1);
        EXPECT_NEAR((rt->anchoredPosition - Vector2{100, 0}).magnitude(), 0, 0.5f) << side << ": at rest";
        slide->CloseWindow();
        Seconds(1);
        const Vector2 closed = rt->anchoredPosition;
        // Out past the screen's edge along its own axis, the other left alone.
        if (c.alongX) {
            // The absolute value accepts either side of the screen. The other coordinate must
            // match the resting place exactly, which shows that closing moves the panel along one
            // axis.
            EXPECT_GT(std::fabs(closed.x), 1280) << side;
            EXPECT_EQ(closed.y, 0) << side;
        } else {
            EXPECT_GT(std::fabs(closed.y), 720) << side;
            EXPECT_EQ(closed.x, 100) << side;
        }
        // After closing, the panel stands off screen. Shown again it must return to (100, 0), so
        // the place where closing left it must not become its new resting place.
        rt->gameObject()->SetActive(false);
        rt->gameObject()->SetActive(true);
        Seconds(1);
        EXPECT_NEAR((rt->anchoredPosition - Vector2{100, 0}).magnitude(), 0, 0.5f) << side << ": opened again";
    }
}

TEST_F(UiBehaviourTest, TheLegendSliderComesInFromOffScreenEveryTime) {
    engine::RectTransform* rt = Panel({300, 50}, false);
    auto* slide = rt->gameObject()->AddComponent<UI_SlideIn>();
    slide->slideType = SlideType::FromRight;
    slide->smooth = 0.3f;
    // Both rounds must start at 300 + 1280 = 1580. The second begins after a close has left the
    // panel beyond 1280, so a start worked out from its current position would come out too far
    // right.
    for (int round = 0; round < 2; ++round) {
        rt->gameObject()->SetActive(true);
        EXPECT_EQ(rt->anchoredPosition, (Vector2{1580, 50})) << round;
        Seconds(1);
        EXPECT_NEAR((rt->anchoredPosition - Vector2{300, 50}).magnitude(), 0, 0.5f) << round;
        slide->CloseWindow();
        Seconds(1);
        EXPECT_GT(rt->anchoredPosition.x, 1280) << round;
        EXPECT_EQ(rt->anchoredPosition.y, 50) << round;
        rt->gameObject()->SetActive(false);
    }
}

TEST_F(UiBehaviourTest, AFadeStartsClearAndStopsAtFull) {
    engine::RectTransform* rt = Panel({}, false);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    auto* fade = rt->gameObject()->AddComponent<AlphaFade>();
    fade->alphaImage = image;
    fade->fillRate = 50;
    // The skip counts showings, not time: no frame runs between the first showing and the second,
    // yet the second one fades.
    fade->skipFirst = true;
    rt->gameObject()->SetActive(true);
    EXPECT_EQ(image->color.a, 1.f) << "the first showing is skipped";
    rt->gameObject()->SetActive(false);
    rt->gameObject()->SetActive(true);
    EXPECT_NEAR(image->color.a, 0.001f, 1e-6f);
    // Alpha rises by 0.05 a frame here: 0.001 + 2 x 0.05 = 0.101.
    Frames(2);
    EXPECT_NEAR(image->color.a, 0.101f, 1e-4f);
    // Full is reached after about 18 more frames. Without a stop, 100 frames would carry alpha
    // past 5, so the exact 1 proves the limit.
    Frames(100);
    EXPECT_EQ(image->color.a, 1.f);
}

// ------------------------------------------------------------------ world behaviours

class WorldBehaviourTest : public testing::FarmTest {};

TEST_F(WorldBehaviourTest, KnocksShakeCamerasByDistanceAndPropsPlayTheirSound) {
    world.layerNames[kPropsLayer] = "Props";
    world.layerNames[kTerrainLayer] = "Terrain";
    GameObject* car = world.CreateGameObject("Car");
    auto* vehicle = car->AddComponent<engine::VehicleController>();
    auto* knocks = car->AddComponent<TraumaInducer>();
    struct Stress {
        float d, stress;
    };
    // Stress falls with the square of distance over a 45 m range: 0.6 x (1 - (d / 45)²). At 22.5 m
    // that is 0.6 x 0.75 = 0.45. At 60 m the formula alone would go negative, so the result has to
    // be held at 0.
    for (const Stress& s : {Stress{0, 0.6f}, Stress{22.5f, 0.45f}, Stress{45, 0}, Stress{60, 0}})
        EXPECT_NEAR(knocks->StressAt(s.d), s.stress, 1e-5f) << s.d;

    GameObject* near = world.CreateGameObject("Near");
    near->transform()->SetPosition({0, 0, 10});
    GameObject* far = world.CreateGameObject("Far");
    far->transform()->SetPosition({0, 0, 100});
    auto* nearShake = near->AddComponent<engine::CameraShake>();
    auto* farShake = far->AddComponent<engine::CameraShake>();
    // The null entry checks that a missing camera is passed over while the others are still
    // handled.
    knocks->targets = {nearShake, farShake, nullptr};
    GameObject* wall = world.CreateGameObject("Wall");
    GameObject* ground = world.CreateGameObject("Ground");
    ground->layer = kTerrainLayer;
    // The collisions are handed to the component directly, with no physics step; the one record is
    // reused with a different object in it.
    engine::Collision hit;
    hit.gameObject = ground;
    knocks->OnCollisionEnter(hit);
    EXPECT_EQ(nearShake->trauma(), 0.f) << "the ground shakes nothing";
    hit.gameObject = wall;
    knocks->OnCollisionEnter(hit);
    // The car stands at the origin and the near camera 10 m away, so c is about 0.222 and the
    // trauma about 0.57. No frame has run, so it has had no time to fade. The far camera, at 100
    // m, is outside the 45 m range.
    const float c = 10.f / 45.f;
    EXPECT_NEAR(nearShake->trauma(), 0.6f * (1 - c * c), 1e-5f);
    EXPECT_EQ(farShake->trauma(), 0.f) << "out of range";

    GameObject* bale = world.CreateGameObject("Bale");
    bale->layer = kPropsLayer;
    auto* sound = bale->AddComponent<engine::AudioSource>();
    sound->clip = engine::AudioClip::Synth("thud");
    // Kept from starting by itself, so that any playing seen below comes from a knock.
    sound->playOnAwake = false;
    hit.gameObject = bale;
    struct Knock {
        float speed;
        int sounds; // "Sounds": 0 on
        bool plays;
        int priority;
    };
    // A faster knock gives a lower priority number: 126 at 3 km/h, 0 at 20. With sounds off
    // nothing plays and the 128 set at the top of the loop stays.
    for (const Knock& k : {Knock{3, 0, true, 126}, Knock{20, 0, true, 0}, Knock{3, 1, false, 128}}) {
        // Stopped and reset on each pass, so neither a sound still playing nor a changed priority
        // carries over from the knock before.
        sound->Stop();
        sound->priority = 128;
        vehicle->speed = k.speed;
        keys::Sounds.Set(k.sounds);
        knocks->OnCollisionEnter(hit);
        EXPECT_EQ(sound->isPlaying(), k.plays) << k.speed << " km/h, Sounds " << k.sounds;
        EXPECT_EQ(sound->priority, k.priority) << k.speed << " km/h, Sounds " << k.sounds;
    }
    // Still the wall's value: three knocks against the bale added nothing.
    EXPECT_NEAR(nearShake->trauma(), 0.6f * (1 - c * c), 1e-5f) << "props shake nothing";
}

TEST_F(WorldBehaviourTest, BillboardsFaceTheWayTheCameraLooks) {
    GameObject* cam = world.CreateGameObject("Camera");
    // The sign is given no camera of its own; this tag marks the one it should follow.
    cam->tag = engine::Camera::MainCameraTag;
    cam->transform()->SetPositionAndRotation({0, 10, -20}, engine::Quaternion::Euler(25, 40, 0));
    auto* lens = cam->AddComponent<engine::Camera>();
    GameObject* sign = world.CreateGameObject("Sign");
    sign->transform()->SetPosition({5, 0, 5});
    sign->AddComponent<CameraFacingBillBoard>();
    Frames(1);
    // The sign must match the camera's own direction, not turn towards its position. The camera is
    // yawed 40 degrees while the sign lies only about 11 degrees off its +z axis, so the two rules
    // would give different results here.
    EXPECT_LT((sign->transform()->forward() - cam->transform()->forward()).magnitude(), 1e-4f);
    EXPECT_LT((sign->transform()->up() - cam->transform()->up()).magnitude(), 1e-4f);

    // Mirroring takes effect as the component is added and ends as it is switched off, with no
    // frame needed in between.
    auto* mirror = cam->AddComponent<FlipUV>();
    EXPECT_TRUE(lens->mirrored);
    mirror->SetEnabled(false);
    EXPECT_FALSE(lens->mirrored);
}

TEST_F(WorldBehaviourTest, AOneShotSoundRemovesItsObjectOnceDone) {
    GameObject* withSound = world.CreateGameObject("Sound");
    auto* source = withSound->AddComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::Synth("click");
    source->Play();
    withSound->AddComponent<engine::DestroyAudio>();
    GameObject* without = world.CreateGameObject("NoSound");
    without->AddComponent<engine::DestroyAudio>();
    // These references turn null once their object is destroyed, which a plain pointer would not
    // show. They are taken before the first frame, while both objects still exist.
    engine::Ref<GameObject> a(withSound), b(without);
    Frames(1);
    EXPECT_TRUE(a != nullptr) << "still sounding";
    EXPECT_TRUE(b == nullptr) << "nothing to wait for";
    Seconds(0.2);
    EXPECT_TRUE(a == nullptr);
}

TEST_F(WorldBehaviourTest, F5SwitchesFullScreenAndBackToA1280By720Window) {
    world.GetOrAddSystem<engine::InputSystem>();
    world.services.screen.width = 1920;
    world.services.screen.height = 1080;
    world.CreateGameObject("FullScreen")->AddComponent<FullScreenOption>();
    // The key is held for one frame and released for one, so that the next call is a new press and
    // not the same key still held down.
    auto press = [&] {
        engine::Input::SetKey(engine::KeyCode::F5, true);
        Frames(1);
        engine::Input::SetKey(engine::KeyCode::F5, false);
        Frames(1);
    };
    press();
    EXPECT_TRUE(world.services.screen.fullScreen);
    EXPECT_EQ(world.services.screen.width, 1920);
    // Leaving full screen sets a fixed 1280 by 720; it does not bring back the 1920 by 1080 the
    // test began with.
    press();
    EXPECT_FALSE(world.services.screen.fullScreen);
    EXPECT_EQ(world.services.screen.width, 1280);
    EXPECT_EQ(world.services.screen.height, 720);
    // With a window the window does it: the same switch for its own key.
    int calls = 0;
    // Adds up only requests to turn full screen on. The screen is windowed at this point, so the
    // next press must ask for exactly one.
    world.services.setScreenMode = [&](bool on, int, int) { calls += on; };
    press();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace farm
