// A tractor driving into a field without a machine: the pop-up, its texts, the farm workers, braking.
#include "farm/fields/MapScreen.h"
#include "tests/farm/FieldTestScene.h"

namespace farm {
namespace {

using Status = fieldCurrentStatus;
using testing::At;
using testing::FieldSpec;
using testing::FieldTest;

// Drives a tractor without a machine into fields and checks what follows: pop-up title and text,
// sounds, farm workers, an open map and braking. The tests call BodyEntered and BodyLeft directly,
// so a visit lasts from an arrival until the test ends it. Where a test needs a stored status or
// countdown, it writes that before Build, because the fields restore themselves from it as they
// are built. The messages are then read back from the pop-up's own labels.
class FieldArrivalTest : public FieldTest {
protected:
    // A countdown is kept as its start time, under separate keys for spraying and harvesting. Call
    // this before Build: a seeded field that finds no countdown starts one of its own.
    void StartCountdown(const std::string& field, bool harvesting, const std::string& at) {
        (harvesting ? keys::CropTimerForHarvesting : keys::CropTimerForSpraying)(field).Set(at);
    }
};

TEST_F(FieldArrivalTest, TheTractorIsToldWhatTheStoredStatusNeeds) {
    // The fixture's clock starts at 10:00. Moving it on an hour leaves room for countdowns that
    // are still running, just over and long over.
    wallClock->Set(At("2025-06-01 11:00:00"));
    struct Row {
        Status status;
        const char* countdownStart; // spraying countdown for seeded, harvesting for sprayed
        const char* title;
        const char* mesg;
    };
    // The minutes shown are the start plus 60 minutes, less the clock's 11:00: 10:40 leaves 40,
    // 10:00 leaves 0 and 09:45 leaves -15. From 10:55:30 there are 55.5 minutes left, shown as 56,
    // so the half minute is not cut off.
    const Row rows[] = {
        {Status::fresh, nullptr, "Wrong Machinery!", "Please attached plower to \nplow this field"},
        {Status::soiled, nullptr, "Wrong Machinery!",
         "Please attached seeder filled \nwith sunflower to seed this\n field"},
        {Status::seeded, "2025-06-01 10:40:00", "Too Early!",
         "Crop is not fully grown for spraying!\nPlease comeback in 40 minutes"},
        // The announced hour has passed: the minutes are shown as they are.
        {Status::seeded, "2025-06-01 10:00:00", "Too Early!",
         "Crop is not fully grown for spraying!\nPlease comeback in 0 minutes"},
        {Status::canstartspraying, nullptr, "Wrong Machinery!", "Please attached sprayer to \nspray this field"},
        {Status::sprayed, "2025-06-01 10:55:30", "Too Early!",
         "Crop is not fully grown for harvesting!\nPlease comeback in 56 minutes"},
        {Status::sprayed, "2025-06-01 09:45:00", "Too Early!",
         "Crop is not fully grown for harvesting!\nPlease comeback in -15 minutes"},
        {Status::canstartharvesting, nullptr, "Wrong Machinery!", "Please bring harvestor to \nharvest this field "},
        // Nothing is left to do on a harvested field; no stale text from an earlier pop-up.
        {Status::harvested, nullptr, "Wrong Machinery!", ""},
    };
    std::vector<FieldSpec> specs;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string name = "Field" + std::to_string(i + 1);
        Store(name, rows[i].status);
        if (rows[i].countdownStart) StartCountdown(name, rows[i].status == Status::sprayed, rows[i].countdownStart);
        specs.push_back(FieldSpec{name, rows[i].status, CropToGrow::sunflower});
    }
    Build(specs);
    engine::GameObject* tractor = MakeVehicle("Player");
    auto* engineSound = tractor->GetComponent<engine::AudioSource>();
    auto* popUpSound = popUp->GetComponent<engine::AudioSource>();

    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(field(i)->fieldName + " " + std::string(StatusName(rows[i].status)));
        // The previous arrival silenced the engine. Unless it runs again, the check that it is not
        // playing would pass without the field doing anything.
        engineSound->Play();
        // Stopped for the opposite reason: a click left over from the previous field would hide a
        // pop-up that opened without a sound.
        popUpSound->Stop();
        field(i)->BodyEntered(tractor);
        EXPECT_TRUE(popUp->activeSelf());
        EXPECT_EQ(Title(), rows[i].title);
        EXPECT_EQ(Mesg(), rows[i].mesg);
        EXPECT_TRUE(popUpSound->isPlaying());
        EXPECT_FALSE(engineSound->isPlaying());
        EXPECT_EQ(field(i)->Player.get(), tractor->GetComponent<engine::VehicleController>());
        EXPECT_FALSE(field(i)->Farmers->activeSelf());
        // One tractor serves all the rows, so each visit has to end before the next field is
        // entered.
        field(i)->BodyLeft(tractor);
        EXPECT_FALSE(popUp->activeSelf());
    }
}

// Growth moves only the stored status on; the tractor hears what the field needs now.
TEST_F(FieldArrivalTest, AFieldThatBecameReadyWhileRunningAsksForTheSprayer) {
    Store("Field1", Status::seeded);
    StartCountdown("Field1", false, "2025-06-01 10:00:00");
    Build(FieldSpec{"Field1", Status::seeded});
    // After 51 minutes of game and wall time the stored status has already moved on, though the
    // full countdown is 60 minutes.
    Play(51 * 60);
    ASSERT_EQ(Stored(), "canstartspraying");
    // With the two statuses apart, the sprayer text below can only come from the stored one; going
    // by fieldStatus would give the too-early message.
    ASSERT_EQ(field()->fieldStatus, Status::seeded);

    field()->BodyEntered(MakeVehicle("Player"));
    EXPECT_EQ(Title(), "Wrong Machinery!");
    EXPECT_EQ(Mesg(), "Please attached sprayer to \nspray this field");
}

TEST_F(FieldArrivalTest, AtASprayedFieldOnlyTheFarmersBeingThereBringAMessage) {
    Store("Field1", Status::sprayed);
    Build(FieldSpec{"Field1", Status::sprayed});
    engine::GameObject* tractor = MakeVehicle("Player");

    field()->Farmers->SetActive(false);
    field()->BodyEntered(tractor);
    EXPECT_FALSE(popUp->activeSelf());

    field()->Farmers->SetActive(true);
    // No BodyLeft comes between the two arrivals, so this also shows that a silent arrival does
    // not use up the visit's one message.
    field()->BodyEntered(tractor);
    EXPECT_TRUE(popUp->activeSelf());
    EXPECT_EQ(Title(), "Too Early!");
    EXPECT_FALSE(field()->Farmers->activeSelf());
    field()->BodyLeft(tractor);
    EXPECT_TRUE(field()->Farmers->activeSelf()); // back to work once the tractor is gone
}

TEST_F(FieldArrivalTest, OneMessageAVisitAndNoneWithAMachineAttached) {
    Build(FieldSpec{});
    engine::GameObject* tractor = MakeVehicle("Player");
    // The label's parent is the whole job progress box. It is switched on by hand so that BodyLeft
    // has something to hide.
    gm->JobPerText->transform()->parent()->gameObject()->SetActive(true);

    field()->BodyEntered(tractor);
    popUp->SetActive(false); // closed by the player
    field()->BodyEntered(tractor);
    EXPECT_FALSE(popUp->activeSelf()) << "a second message in the same visit";

    // The volume is static, not part of this field; muting it here shows that leaving turns it
    // back up to full.
    engine::AudioListener::volume = 0.f;
    field()->BodyLeft(tractor);
    EXPECT_FALSE(field()->DisplayOneWarning);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.f);
    EXPECT_FALSE(gm->JobPerText->transform()->parent()->gameObject()->activeSelf());

    field()->BodyEntered(tractor);
    EXPECT_TRUE(popUp->activeSelf()) << "a new visit is told again";
    field()->BodyLeft(tractor);

    // With a machine behind the tractor the machine speaks at the entrance; the field only sends
    // its farmers away.
    keys::MachineAttached.Set(1);
    // Shown again first, so that finding them hidden afterwards is the work of this arrival.
    field()->Farmers->SetActive(true);
    field()->BodyEntered(tractor);
    EXPECT_FALSE(popUp->activeSelf());
    EXPECT_FALSE(field()->Farmers->activeSelf());
}

// Stands in for the real map through the MapScreen interface. It counts toggles because the open
// flag alone cannot tell one toggle from three.
class FakeMap final : public MapScreen {
public:
    bool open = true;
    int toggles = 0;
    bool MapIsOpen() const override { return open; }
    void ToggleMap() override {
        open = !open;
        ++toggles;
    }
};

TEST_F(FieldArrivalTest, AnOpenMapClosesForTheMessage) {
    Build(FieldSpec{});
    auto* map = world.CreateGameObject("Map")->AddComponent<FakeMap>();
    world.Step(0.02f);
    field()->BodyEntered(MakeVehicle("Player"));
    EXPECT_FALSE(map->open);
    EXPECT_EQ(map->toggles, 1);
}

TEST_F(FieldArrivalTest, TheTractorIsBrakedToAStopWhileTheMessageIsUp) {
    Build(FieldSpec{});
    engine::GameObject* tractor = MakeVehicle("Player");
    auto* body = tractor->GetComponent<engine::Rigidbody>();
    body->velocity = {0, 0, 10};
    field()->BodyEntered(tractor);

    Seconds(0.5);
    // 10 × 0.8 × 0.8 × 0.8 is 5.12, so half a second must slow the tractor at least as much as
    // three cuts to 80 percent. The extra 0.001 allows for float rounding.
    EXPECT_LT(body->velocity.magnitude(), 10.f * 0.8f * 0.8f * 0.8f + 1e-3f);
    bool heldKinematic = false;
    // Looks every quarter second, for at most 20 seconds (80 × 0.25), and stops at the first sight
    // of the hold. Waiting a fixed time could miss it, as it must be over 1.25 seconds later.
    for (int i = 0; i < 80 && !heldKinematic; ++i) {
        Seconds(0.25);
        heldKinematic = body->isKinematic;
    }
    EXPECT_TRUE(heldKinematic);
    EXPECT_EQ(body->velocity.magnitude(), 0.f);
    Seconds(1.25);
    EXPECT_FALSE(body->isKinematic);

    // Once the message is closed the tractor drives on unbraked.
    popUp->SetActive(false);
    // MakeVehicle turns gravity off, so a speed still at 10 after a second means that no braking
    // was applied.
    body->velocity = {0, 0, 10};
    Seconds(1);
    EXPECT_FLOAT_EQ(body->velocity.magnitude(), 10.f);
}

} // namespace
} // namespace farm
