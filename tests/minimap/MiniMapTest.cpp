// The map views: where the world lands on the map, following, panning and zooming, and the
// items' icons (following their object, hidden with the item, kept at the border).
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/minimap/MiniMapDrag.h"
#include "platform/minimap/MiniMapItem.h"
#include "platform/minimap/MiniMapView.h"
#include "platform/ui/Ui.h"

namespace engine {
namespace {

// Checks the map's arithmetic against a small scene: SetUp builds a canvas, a 200 px view and its
// content, then the tests move objects or call the view and compare pixels. A world point lies
// Scale times Zoom times its distance from WorldCentre away from the content's middle, and the
// offset is the negative of that for the point being centred on. CentreOn, PanBy and ZoomBy are
// read back at once, while following and icon placement are read after StepFrames has run a frame.
class MiniMapTest : public ::testing::Test {
protected:
    // The world member is already constructed here, but the reset still comes before any object is
    // added to it.
    void SetUp() override {
        ResetProcessState();
        Debug::SetQuiet(true);
        world.services.screen.width = 1280;
        world.services.screen.height = 720;
        Canvas* canvas = CreateCanvas(world, "Canvas", 0, {1280, 720});
        RectTransform* rt = CreateUiObject(world, "View", canvas->transform(), {}, {200, 200});
        RectTransform* content = CreateUiObject(world, "Content", rt->transform(), {}, {0, 0});
        view = rt->gameObject()->AddComponent<MiniMapView>();
        view->Content = content;
        // An 800 m farm centred on (400, 400), half a pixel a metre.
        view->WorldCentre = {400, 400};
        // At half a pixel a metre the farm is 400 px wide at zoom 1, twice the view, so offsets up
        // to 200 px either way keep the middle of the view on it.
        view->WorldSize = {800, 800};
        view->Scale = 0.5f;
    }
    // gtest destroys the world member after this returns, so the reset runs while the scene's
    // objects still exist.
    void TearDown() override {
        ResetProcessState();
        Debug::SetQuiet(false);
    }
    MiniMapItem* Thing(Vector3 at) {
        GameObject* go = world.CreateGameObject("Thing");
        go->transform()->SetPosition(at);
        return go->AddComponent<MiniMapItem>();
    }
    // With no icon the result is a far-off point, so the comparison fails with a readable value
    // instead of dereferencing null.
    Vector2 IconAt(MiniMapItem* item) const {
        GameObject* icon = item->IconIn(view);
        return icon ? icon->GetComponent<RectTransform>()->anchoredPosition : Vector2{1e9f, 1e9f};
    }
    World world;
    MiniMapView* view = nullptr;
};

TEST_F(MiniMapTest, CentringOffsetIsMinusScaleTimesTheWayFromTheCentre) {
    struct Case {
        Vector3 at;
        Vector2 offset;
    };
    // The last case traces both axes: 560 is 160 m east of the centre and 720 is 320 m north, so
    // the offset is -0.5 * 160 = -80 and -0.5 * 320 = -160. Its height of 3 plays no part.
    const Case cases[] = {{{400, 0, 400}, {0, 0}},      {{0, 0, 0}, {200, 200}},     {{800, 0, 0}, {-200, 200}},
                          {{0, 0, 800}, {200, -200}},   {{800, 0, 800}, {-200, -200}}, {{560, 3, 720}, {-80, -160}}};
    for (const Case& c : cases) {
        view->CentreOn(c.at);
        EXPECT_EQ(view->Offset(), c.offset) << c.at.x << "," << c.at.z;
        // The point drawn in the middle of the view is the one centred on.
        EXPECT_EQ(view->WorldAt({0, 0}), (Vector2{c.at.x, c.at.z}));
    }
    // Zoom multiplies the offset too: 100 m east at 0.5 px a metre and zoom 2 gives -100.
    view->Zoom = 2;
    view->CentreOn({500, 0, 300});
    EXPECT_EQ(view->Offset(), (Vector2{-100, 100}));
}

TEST_F(MiniMapTest, FollowsItsObjectUntilPannedAndStaysOnTheGround) {
    GameObject* car = world.CreateGameObject("Car");
    car->transform()->SetPosition({600, 0, 400});
    view->Follow = car->transform();
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(view->Offset(), (Vector2{-100, 0}));
    car->transform()->SetPosition({200, 0, 400});
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(view->Offset(), (Vector2{100, 0}));

    // The pan adds to the offset of 100 left by following, giving 130. The car then moves to the
    // centre, which would bring the offset to 0 if following were still active.
    view->PanBy({30, 0});
    car->transform()->SetPosition({400, 0, 400});
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(view->Offset(), (Vector2{130, 0})) << "the player's pan holds";
    // However far it is dragged, the middle of the view stays over the farm.
    view->PanBy({5000, -5000});
    // The offset stops at (200, -200), and 200 px at half a pixel a metre is 400 m from the
    // centre, which is the farm's corner.
    EXPECT_EQ(view->WorldAt({0, 0}), (Vector2{0, 800}));
    view->CentreOn({400, 0, 400});
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(view->Offset(), (Vector2{0, 0})) << "centring follows again";
}

TEST_F(MiniMapTest, ZoomKeepsThePointUnderThePointerWithinItsRange) {
    view->CentreOn({400, 0, 400});
    // At zoom 1 this pointer lies over (500, 360). After doubling, the middle of the view has to
    // move to (450, 380) for the same ground to stay under it.
    const Vector2 before = view->WorldAt({50, -20});
    view->ZoomBy(2, {50, -20});
    EXPECT_FLOAT_EQ(view->Zoom, 2);
    EXPECT_NEAR(view->WorldAt({50, -20}).x, before.x, 1e-3f);
    EXPECT_NEAR(view->WorldAt({50, -20}).y, before.y, 1e-3f);
    view->ZoomBy(100);
    EXPECT_FLOAT_EQ(view->Zoom, view->MaxZoom);
    view->ZoomBy(1e-6f);
    EXPECT_FLOAT_EQ(view->Zoom, view->MinZoom);
    // The zoom already sits at its minimum, so a bad factor must leave it there. A NaN that
    // reached Zoom would fail the comparison, as NaN equals nothing.
    for (float bad : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
        view->ZoomBy(bad);
        EXPECT_FLOAT_EQ(view->Zoom, view->MinZoom) << bad;
    }
}

TEST_F(MiniMapTest, IconsFollowTheirItemsAndGoWithThem) {
    MiniMapItem* item = Thing({500, 0, 300});
    item->turnsWithObject = true;
    item->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    world.StepFrames(1, 0.02f);
    ASSERT_NE(item->IconIn(view), nullptr);
    // The item is 100 m east and 100 m south of the centre, so its icon sits 50 px right and 50 px
    // down.
    EXPECT_EQ(IconAt(item), (Vector2{50, -50}));
    // Heading east (yaw 90) points the arrow right: a quarter turn clockwise.
    EXPECT_NEAR(item->IconIn(view)->transform()->localEulerAngles().z, 270.f, 1e-3f);

    item->transform()->SetPosition({300, 0, 500});
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(IconAt(item), (Vector2{-50, 50}));

    item->SetItemEnabled(false);
    // Hiding takes effect without a frame step, and the icon object is kept inactive rather than
    // destroyed, so Show can bring it back.
    EXPECT_FALSE(item->IconIn(view)->activeSelf());
    item->Show();
    EXPECT_TRUE(item->IconIn(view)->activeSelf());

    // Another view's mask leaves it out.
    item->viewMask = 2;
    MiniMapItem* other = Thing({400, 0, 400});
    other->viewMask = 1;
    world.StepFrames(1, 0.02f);
    EXPECT_NE(other->IconIn(view), nullptr);

    GameObject* icon = other->IconIn(view);
    // The Ref can be compared with null after the object is destroyed, which the raw icon pointer
    // can't tell.
    Ref<GameObject> kept(icon);
    world.Destroy(other->gameObject());
    world.StepFrames(1, 0.02f);
    EXPECT_TRUE(kept == nullptr) << "an item's icons go with it";
}

TEST_F(MiniMapTest, AreasCoverTheirGroundAndMarkersKeepTheirSize) {
    MiniMapItem* field = Thing({400, 0, 400});
    field->areaSize = {140, 110};
    MiniMapItem* pin = Thing({400, 0, 400});
    pin->iconSize = {20, 20};
    view->ZoomBy(2);
    world.StepFrames(1, 0.02f);
    // The size comes from the ground alone, 140 * 0.5 = 70 and 110 * 0.5 = 55. Zoom is left out of
    // it, and the icon's own scale stays 1.
    EXPECT_EQ(field->IconIn(view)->GetComponent<RectTransform>()->sizeDelta, (Vector2{70, 55}));
    EXPECT_FLOAT_EQ(field->IconIn(view)->transform()->localScale.value().x, 1.f);
    EXPECT_FLOAT_EQ(pin->IconIn(view)->transform()->localScale.value().x, 0.5f) << "drawn 20 px at zoom 2";
}

TEST_F(MiniMapTest, AMarkerOffTheViewWaitsAtItsBorderPointingTheWay) {
    view->BorderMargin = 10;
    view->CentreOn({400, 0, 400});
    MiniMapItem* pin = Thing({400, 0, 780}); // 190 px above the middle of a 200 px view
    pin->iconSize = {20, 20};
    pin->keepInsideView = true;
    world.StepFrames(1, 0.02f);
    // The icon stops at half the view less the margin and half its own size: 100 - 10 - 10 = 80.
    EXPECT_EQ(IconAt(pin), (Vector2{0, 80}));
    EXPECT_NEAR(pin->IconIn(view)->transform()->localEulerAngles().z, 0.f, 1e-3f) << "pointing up";
    pin->transform()->SetPosition({780, 0, 400});
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(IconAt(pin), (Vector2{80, 0}));
    EXPECT_NEAR(pin->IconIn(view)->transform()->localEulerAngles().z, 270.f, 1e-3f) << "pointing right";
    pin->transform()->SetPosition({420, 0, 420});
    world.StepFrames(1, 0.02f);
    EXPECT_EQ(IconAt(pin), (Vector2{10, 10})) << "inside, where it is";
}

TEST_F(MiniMapTest, DraggingPansByTheReferencePixelsMoved) {
    world.services.screen.width = 2560; // two screen pixels per reference pixel
    world.services.screen.height = 1440;
    auto* drag = view->gameObject()->AddComponent<MiniMapDrag>();
    view->CentreOn({400, 0, 400});
    // The press sets the point the drag is measured from. The pointer then moves (40, -20) screen
    // pixels, which is (20, -10) at two screen pixels per reference pixel.
    drag->OnPointerDown({1000, 500});
    drag->OnDrag({1040, 480});
    EXPECT_EQ(view->Offset(), (Vector2{20, -10}));
}

} // namespace
} // namespace engine
