// The farm's map on the real farm: centred on the driven vehicle anywhere on the farm, fields in
// their stored status's colour, the destination marker, braking only while open, and the map
// hidden while a job's clock runs.
#include <gtest/gtest.h>

#include "farm/fields/InitializeCrops.h"
#include "farm/machinery/MachineJob.h"
#include "farm/map/MapController.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmMap.h"
#include "scenes/FarmPresentation.h"
#include "scenes/FarmScene.h"
#include "tests/farm/DataFileErrors.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Fixture that builds the real farm scene for each test and keeps raw pointers into it. The scene
// owns these objects, so the pointers hold no ownership and must not outlive the test's world.
class MapScreenTest : public testing::FarmTest {
protected:
    // Stored keys are written first because the scene is built from them. The hook runs after the
    // tutorial key, so a derived fixture can add to it or overwrite it. Two frames then pass
    // before the map and the tractor are looked up; either pointer may come back null.
    void SetUp() override {
        keys::TutorialID.Set(2);
        StoredBeforeStart();
        gm = BuildFarmScene(world, LoadFarmLayout());
        Frames(2);
        map = world.FindObjectOfType<MapController>();
        tractor = gm->ChosenTractor();
    }
    virtual void StoredBeforeStart() {}
    // Presses a button by its object's name. A missing object, a missing Button component and a
    // press the button refuses all give false, so callers wrap it in ASSERT_TRUE.
    bool Press(const std::string& name) {
        GameObject* go = world.Find(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        return button && button->Press();
    }
    engine::Button* FieldButton(size_t i) const { return map->FieldsBtns.at(i).get(); }
    // Finds a field by name, so tests don't depend on the order of the layout. The same index is
    // used for Fields, FieldsBtns and the field's entry in AllDestinations. An unknown name
    // records a failure but still returns 0, so the test runs on with the first field.
    size_t FieldIndex(const std::string& name) const {
        for (size_t i = 0; i < map->Fields.size(); ++i)
            if (map->Fields[i]->GetComponent<InitializeCrops>()->fieldName == name) return i;
        ADD_FAILURE() << name;
        return 0;
    }
    GameManager* gm = nullptr;
    MapController* map = nullptr;
    engine::VehicleController* tractor = nullptr;
};

TEST_F(MapScreenTest, OpensCentredOnTheTractorAnywhereOnTheFarm) {
    ASSERT_NE(map, nullptr);
    ASSERT_NE(tractor, nullptr);
    const float k = map->BigMapView->Scale;
    // The farm is 800 m square around (400, 400): its corners, its middle, the far shops.
    const Vector3 places[] = {{400, 0.3f, 400}, {12, 0.3f, 12}, {788, 0.3f, 12}, {12, 0.3f, 788},
                              {788, 0.3f, 788}, {720, 0.3f, 425}, {100, 0.3f, 560}};
    for (const Vector3& p : places) {
        // The vehicle is moved while the map is closed and no frame is stepped before it opens, so
        // ToggleMap itself has to read the current position.
        tractor->transform()->SetPosition(p);
        map->ToggleMap();
        ASSERT_TRUE(MapController::IsMapOn);
        // World x becomes map x and world z becomes map y, both measured from the farm's middle
        // and negated, since the map slides under a fixed view. At (720, 425) the expected offset
        // is -320k, -25k, and the arrow sits at 320k, 25k, so each sum below is zero.
        EXPECT_NEAR(map->MapStartPosX, -k * (p.x - 400), 1e-3f) << p.x << "," << p.z;
        EXPECT_NEAR(map->MapStartPosY, -k * (p.z - 400), 1e-3f) << p.x << "," << p.z;
        // The player's arrow is in the middle of the view.
        const Vector3 icon = map->PlayerIcon->transform()->localPosition;
        EXPECT_NEAR(icon.x + map->MapStartPosX, 0, 1e-3f);
        EXPECT_NEAR(icon.y + map->MapStartPosY, 0, 1e-3f);
        map->ToggleMap();
        EXPECT_FALSE(MapController::IsMapOn);
    }
}

TEST_F(MapScreenTest, EveryFieldTakesTheColourOfItsStoredStatus) {
    ASSERT_EQ(map->Fields.size(), gm->AllFields.size());
    ASSERT_EQ(map->FieldStatusColor.size(), 5u);
    // Painted on before each opening, so a status that leaves the colour alone can be told from
    // one that paints it.
    const Color sentinel{0.1f, 0.2f, 0.3f, 1};
    struct Case {
        const char* status;
        int colour; // -1: keeps the colour it had
    };
    const Case cases[] = {{"fresh", 0},  {"soiled", 1},    {"seeded", 2},          {"canstartspraying", -1},
                          {"sprayed", 3}, {"canstartharvesting", 3}, {"harvested", 4}, {"barren", -1}};
    const size_t i = FieldIndex("Field3");
    auto* item = map->Fields[i]->GetComponentInChildren<engine::MiniMapItem>(true);
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases) {
        // The key is written directly while the map is closed; the colours are refreshed by the
        // opening that follows.
        keys::CurrentStatus("Field3").Set(c.status);
        FieldButton(i)->GetComponent<engine::Image>()->color = sentinel;
        item->SetIconColor(sentinel);
        map->ToggleMap();
        // The sign is tested before the cast, because -1 as size_t would be a huge index.
        const Color expected = c.colour < 0 ? sentinel : map->FieldStatusColor[static_cast<size_t>(c.colour)];
        EXPECT_EQ(FieldButton(i)->GetComponent<engine::Image>()->color, expected) << c.status;
        EXPECT_EQ(item->IconColor(), expected) << c.status;
        map->ToggleMap();
    }
    // Every field at once, each by its own key.
    keys::CurrentStatus("Field1").Set("harvested");
    keys::CurrentStatus("Field9").Set("seeded");
    map->ToggleMap();
    EXPECT_EQ(FieldButton(FieldIndex("Field1"))->GetComponent<engine::Image>()->color, map->FieldStatusColor[4]);
    EXPECT_EQ(FieldButton(FieldIndex("Field9"))->GetComponent<engine::Image>()->color, map->FieldStatusColor[2]);
    // Field2's key is not written here, so it takes colour 0, the one for "fresh", untouched by
    // the changes to its neighbours.
    EXPECT_EQ(FieldButton(FieldIndex("Field2"))->GetComponent<engine::Image>()->color, map->FieldStatusColor[0]);
}

TEST_F(MapScreenTest, ADestinationMarkerIsSetAndRemoved) {
    auto shown = [](const GameObject* go) { return go && go->activeSelf(); };
    ASSERT_TRUE(Press("MapButton"));
    // Nothing picked yet: setting does nothing.
    map->SetMarker();
    EXPECT_FALSE(shown(map->MiniMap));
    EXPECT_FALSE(map->SetMarkerBtn->interactable);

    // Picking a destination only selects it and enables the set button; the corner map's marker
    // appears after SetMarkerButton.
    ASSERT_TRUE(Press("Field2Button"));
    const size_t field2 = FieldIndex("Field2");
    ASSERT_EQ(map->AllDestinations.size(), map->DestMarkers.size());
    engine::MiniMapItem* chosen = map->MarkerSelected.get();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen, map->AllDestinations[field2].get());
    EXPECT_TRUE(shown(map->DestMarkers[field2]));
    EXPECT_TRUE(map->SetMarkerBtn->interactable);

    ASSERT_TRUE(Press("SetMarkerButton"));
    ASSERT_TRUE(Press("CloseMapButton"));
    Frames(1);
    EXPECT_TRUE(shown(map->MiniMap));
    // Adds up the booleans to prove that exactly one destination is enabled, and the next check
    // proves it is the chosen one.
    int enabled = 0;
    for (auto& d : map->AllDestinations) enabled += d->IsEnabled();
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(chosen->IsEnabled());
    auto* layer = map->MiniMap->GetComponent<engine::MiniMapView>();
    ASSERT_NE(chosen->IconIn(layer), nullptr);
    EXPECT_TRUE(chosen->IconIn(layer)->activeSelf());

    // Another pick while a marker is set draws the eye to the remove button, and is remembered.
    ASSERT_TRUE(Press("MapButton"));
    ASSERT_TRUE(Press("SellingPointButton"));
    EXPECT_TRUE(map->RemoveMarkerBtn->GetComponent<engine::Animation>()->isPlaying());
    // The new pick replaces MarkerSelected even though the marker already set was for Field2.
    EXPECT_NE(map->MarkerSelected.get(), chosen);

    // Removing clears the set marker and the later pick together. The icon object stays in its
    // layer and is merely switched off, which is why it can still be fetched below.
    ASSERT_TRUE(Press("RemoveMarkerButton"));
    EXPECT_FALSE(shown(map->MiniMap));
    for (auto& d : map->AllDestinations) EXPECT_FALSE(d->IsEnabled());
    for (auto& m : map->DestMarkers) EXPECT_FALSE(shown(m));
    EXPECT_FALSE(chosen->IconIn(layer)->activeSelf());
    EXPECT_FALSE(map->SetMarkerBtn->interactable);
}

TEST_F(MapScreenTest, ListsOfDifferentLengthsAreWalkedOnlyAsFarAsBothGo) {
    map->FieldsBtns.pop_back();
    map->Shops.resize(1);
    map->DestMarkers.resize(2);
    map->ToggleMap();
    // The last destination lies beyond the two remaining markers, so selecting it must not index
    // DestMarkers by its position.
    map->SetDestination(map->AllDestinations.back().get());
    map->SetMarker();
    map->RemoveMarker();
    // A null destination clears the pick, so the SetMarker after it has nothing to show and the
    // corner map stays hidden.
    map->SetDestination(nullptr);
    map->SetMarker();
    EXPECT_FALSE(map->MiniMap->activeSelf());
    map->ToggleMap();
}

TEST_F(MapScreenTest, TheVehicleIsBrakedAndSilentOnlyWhileTheMapIsOpen) {
    auto* body = tractor->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Starts at 5 m/s so that braking has something to take away; half a second later less than 2
    // m/s may be left.
    body->velocity = tractor->transform()->forward() * 5.f;
    ASSERT_TRUE(Press("MapButton"));
    EXPECT_FALSE(gm->TractorControls->activeSelf());
    Seconds(0.5);
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    EXPECT_LT(body->velocity.magnitude(), 2.f);
    ASSERT_TRUE(Press("CloseMapButton"));
    // Checked without stepping a frame: closing must release play at once.
    EXPECT_FALSE(GameManager::FreezeGamePlay);
    EXPECT_TRUE(gm->TractorControls->activeSelf());
    // Closed: not held still for the seconds the brake would have gone on.
    for (int i = 0; i < 200; ++i) {
        // Checked after each frame, so a brake that outlives the map is caught on the frame where
        // it makes the body kinematic.
        Frames(1);
        ASSERT_FALSE(body->isKinematic) << "frame " << i;
    }
}

TEST_F(MapScreenTest, DoesNotOpenOverAPopUpThatHoldsPlay) {
    // The flag is static and set by hand here, standing in for an open pop-up.
    GameManager::FreezeGamePlay = true;
    map->ToggleMap();
    EXPECT_FALSE(MapController::IsMapOn);
    EXPECT_FALSE(map->BigMapParent->activeSelf());
}

// The plough hangs on the tractor from the start.
class MapWithPloughTest : public MapScreenTest {
    // Stores a hitched plough and its job before the scene is built, so no test has to drive up
    // and attach it.
    void StoredBeforeStart() override {
        keys::MachineAttached.Set(1);
        keys::MachineName.Set("plowing");
        keys::JobToDo.Set("plowing");
    }
};

TEST_F(MapWithPloughTest, TheMapGoesAwayWhileAJobRunsAndComesBackWhenItFails) {
    ASSERT_TRUE(Press("MapButton"));
    ASSERT_TRUE(MapController::IsMapOn);
    // Places the tractor in Field1's entrance, facing -z, while the map is open. The ten frames
    // let physics deliver the entrance event, which makes Field1 the current job.
    tractor->transform()->SetPositionAndRotation({140, 0.3f, 604}, engine::Quaternion::Euler(0, 180, 0));
    Frames(10);
    ASSERT_EQ(keys::CurrentJobField.Get(), "Field1");
    EXPECT_FALSE(MapController::IsMapOn) << "the gate closes the map";
    EXPECT_FALSE(gm->MapRoot->activeSelf()) << "no map while the clock runs";
    EXPECT_TRUE(world.Find("CornerMap")->activeInHierarchy()) << "the corner minimap stays";
    // Fails the job directly instead of waiting for its clock to run out.
    gm->GameFailed();
    EXPECT_TRUE(gm->MapRoot->activeSelf());
}

TEST_F(MapWithPloughTest, TheMapComesBackWhenTheJobIsWon) {
    tractor->transform()->SetPositionAndRotation({140, 0.3f, 604}, engine::Quaternion::Euler(0, 180, 0));
    Frames(10);
    ASSERT_EQ(keys::CurrentJobField.Get(), "Field1");
    ASSERT_FALSE(gm->MapRoot->activeSelf());
    // The pop-up shown at the gate is closed before the plowing button is pressed to begin work.
    ASSERT_TRUE(Press("ClosePopUpButton"));
    ASSERT_TRUE(Press("plowingButton"));
    // The plough passes over every part of the field.
    auto* plough = gm->plow->GetComponent<MachineJob>();
    ASSERT_NE(plough, nullptr);
    engine::Transform* parts = world.Find("Field1")->transform()->Find("FieldParts");
    ASSERT_NE(parts, nullptr);
    // Hands each part's collider straight to the plough's trigger handler instead of driving over
    // the field. Children without a collider are skipped. The last part completes the job within
    // these calls, so the status and the map are checked without another frame.
    for (engine::Transform* part : parts->children())
        if (auto* box = part->gameObject()->GetComponent<engine::Collider>()) plough->OnTriggerEnter(box);
    EXPECT_EQ(keys::CurrentStatus("Field1").Get(), "soiled");
    EXPECT_TRUE(gm->MapRoot->activeSelf());
}

// Each row gives a path into the JSON, the value put there and the message expected. Some limits
// depend on other entries: maxZoom is held against minZoom, and the legend against the number of
// status colours.
TEST(MapData, EveryBadEntryIsNamedWithItsFile) {
    testing::ExpectEachBadEntryNamed(
        "map.json",
        {{"/map/scale", 0, "data/map.json: map.scale: expected a number above 0"},
         {"/map/maxZoom", 0.1, "data/map.json: map.maxZoom: expected a number not below minZoom"},
         {"/map/statusColors/4", nullptr, "data/map.json: map.statusColors: expected 5 colours"},
         {"/map/legend/0", nullptr, "data/map.json: map.legend: expected one caption per status colour"},
         {"/map/groundColor", "green", "data/map.json: map.groundColor"},
         {"/map/backgroundFadeRate", 0, "data/map.json: map.backgroundFadeRate: expected a whole number from 1 to 1000"},
         {"/interface/rects/CornerMap", nullptr, "data/map.json: interface.rects.CornerMap"}},
        [](const DataFile& f) { LoadMapData(f); });
    testing::ExpectEachBadEntryNamed(
        "presentation.json",
        {{"/culling/farmersDistance", -5, "data/presentation.json: culling.farmersDistance: expected a number above 0"},
         {"/knocks/maximumStress", 2, "data/presentation.json: knocks.maximumStress: expected a number from 0 to 1"},
         {"/shake", nullptr, "data/presentation.json: shake"}},
        [](const DataFile& f) { LoadPresentationData(f); });
}

} // namespace
} // namespace farm
