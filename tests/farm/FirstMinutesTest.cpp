// What a new player meets on the driving screen: the wallet following the store with each change shown
// briefly by its balance, the task line, the hitch notice, and backing up to a machine.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/HudNotice.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/TaskLine.h"
#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/MachineJob.h"
#include "farm/machinery/ReversingLook.h"
#include "farm/market/GameWon.h"
#include "farm/market/WalletHud.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/FarmHud.h"
#include "scenes/FarmLayout.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/farm/DataFileErrors.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;

// Fixture that plays the real farm scene from its first frames. A test writes the store values it
// wants to start from, calls Load, and then moves time on with Frames or Seconds. The helpers read
// what the HUD shows rather than the store behind it, so a check covers the whole way from a
// stored key to the text on screen.
class FirstMinutes : public testing::FarmTest {
protected:
    // Must run before any other helper, because it fills the pointers they use. It returns void
    // since gtest's ASSERT macros can only leave a function that returns nothing.
    void Load() {
        keys::TutorialID.Set(3); // a later start: no intro holding the tractor
        world.GetOrAddSystem<engine::InputSystem>();
        world.services.network = engine::NetworkReachability::NotReachable;
        scenes::RegisterAllScenes(world);
        world.LoadScene(kFarmSceneIndex);
        // Two frames are needed: the first builds the scene's objects and the second starts them.
        // The lookups below come after both.
        Frames(2);
        gm = world.FindObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
        wallet = world.FindObjectOfType<WalletHud>();
        task = world.FindObjectOfType<TaskLine>();
        ASSERT_TRUE(wallet && task);
        tractor = gm->ChosenTractor();
        ASSERT_NE(tractor, nullptr);
    }
    // The balance as it is written on screen, so a wallet that lagged behind the store would be
    // caught.
    std::string Amount(Currency c) const { return wallet->Amounts[static_cast<size_t>(WalletHud::Index(c))]->text; }
    // The change beside a balance, "" when none shows.
    std::string Change(Currency c) const {
        // Whether the text object is active in the hierarchy decides the answer. A hidden change
        // counts as none, whatever words the text still holds.
        const engine::Text* t = wallet->Changes[static_cast<size_t>(WalletHud::Index(c))].get();
        return t->gameObject()->activeInHierarchy() ? t->text : "";
    }
    // The notice hangs on the tractor's AttachZone child. Null comes back if the child, its
    // component or the notice is absent, so a caller has to check before using it.
    HudNotice* Notice() const {
        engine::Transform* zone = tractor->transform()->Find("AttachZone");
        auto* attach = zone ? zone->gameObject()->GetComponent<AttachMachine>() : nullptr;
        return attach ? attach->AttachedNotice.get() : nullptr;
    }
    // The plough pushed against the back of the tractor: it hitches.
    void PushPloughOn() {
        GameObject* plough = gm->plow.get();
        // Subtracting the forward direction gives a point behind the tractor whichever way it
        // faces: at z = 10 looking along +z, the plough lands at z = 7.1.
        const Vector3 back = tractor->transform()->position() - tractor->transform()->forward() * 2.9f;
        plough->transform()->SetPositionAndRotation(back + Vector3{0, 0.05f, 0}, tractor->transform()->rotation());
        // The hitch is not called directly. A few frames let the scene notice the plough by
        // itself.
        Frames(5);
    }

    // These four stay null until Load has run.
    GameManager* gm = nullptr;
    WalletHud* wallet = nullptr;
    TaskLine* task = nullptr;
    engine::VehicleController* tractor = nullptr;
};

TEST_F(FirstMinutes, TheWalletFollowsTheStoreAndShowsEachEarningOrSpendingBrieflyByItsBalance) {
    // The balances are stored before Load, so the wallet meets them as its starting point and has
    // no earlier amount to compare them with.
    ShopKeys::TotalCash().Set(1200);
    ShopKeys::TotalGC().Set(3);
    ShopKeys::TotalSC().Set(40);
    Load();
    EXPECT_EQ(Amount(Currency::Cash), "1200");
    EXPECT_EQ(Amount(Currency::GC), "3");
    EXPECT_EQ(Amount(Currency::SC), "40");
    for (Currency c : {Currency::Cash, Currency::GC, Currency::SC}) EXPECT_EQ(Change(c), "") << "what was there is no change";

    // The amount is the whole balance after the act, and the change is the signed difference from
    // the balance before it.
    struct Case {
        const char* what;
        std::function<void()> act;
        Currency currency;
        const char* amount;
        const char* change;
    };
    // The rows share one running store, so their order matters. Cash goes 1200 + 250 = 1450, then
    // 1450 - 480 = 970; SC goes 40 + 99 = 139, and setting it to 7 shows 7 - 139 = -132. A row
    // added in between shifts the amounts expected after it.
    const Case cases[] = {
        {"a won ploughing job", [&] { gm->GameWinPanel->GetComponent<GameWon>()->RewardCoins(99, "soiled"); }, Currency::SC, "139", "+99"},
        {"free cash", [&] { gm->GiveFreeCoins(); }, Currency::Cash, "1450", "+250"},
        {"a crop sale", [&] { ShopsManager::UpdateCoins(99, true); }, Currency::GC, "102", "+99"},
        {"seed bought", [&] { ASSERT_TRUE(ShopsManager::Spend(Currency::Cash, 480, nullptr)); }, Currency::Cash, "970", "-480"},
        {"the store changed by hand", [&] { ShopKeys::TotalSC().Set(7); }, Currency::SC, "7", "-132"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // One frame is enough for the wallet to see the new balance. The last row writes the key
        // directly, which shows that the wallet follows the store and needs no call from the shop
        // code.
        Frames(1);
        EXPECT_EQ(Amount(c.currency), c.amount);
        EXPECT_EQ(Change(c.currency), c.change);
        for (Currency other : {Currency::Cash, Currency::GC, Currency::SC})
            if (other != c.currency) { EXPECT_EQ(Change(other), "") << "only the balance that changed"; }
        // The two waits bracket the end of the display: 0.2 s before it the change is still up,
        // and 0.3 s later, 0.1 s past it, it has gone. It must be gone before the next row, which
        // expects no change beside the other balances.
        Seconds(wallet->ChangeSeconds - 0.2);
        EXPECT_EQ(Change(c.currency), c.change) << "still up just before its time";
        Seconds(0.3);
        EXPECT_EQ(Change(c.currency), "") << "gone after its time";
    }
}

TEST_F(FirstMinutes, TheTaskLineAlwaysSaysTheNextStep) {
    Load();
    struct Case {
        const char* state;
        std::function<void()> set;
        const char* line;
    };
    // Each row alters only what differs from the row before. The job that is over still has
    // seeding as its Job, which is why the line names the seeder. Reordering the rows changes what
    // they test.
    const Case cases[] = {
        {"nothing on the hitch", [] {}, "Back up into a machine to hitch it"},
        {"the plough on", [] { keys::MachineAttached.Set(1); GameManager::Job = JobToDo::plowing; }, "Take the plough to a fresh field"},
        {"ploughing Field1",
         [] {
             keys::TimerStarts.Set(1);
             keys::CurrentJobField.Set("Field1");
             // 449 seconds are 7 x 60 + 29, shown as 7:29.
             GameManager::TimeLeft = 449;
         },
         "Plough Field 1 \u2014 7:29"},
        {"seeding Field10 near the end",
         [] {
             GameManager::Job = JobToDo::seeding;
             keys::CurrentJobField.Set("Field10");
             // 65 seconds are one minute and five seconds. The seconds are not padded with a zero,
             // so the line reads 1:5.
             GameManager::TimeLeft = 65;
         },
         "Sow Field 10 \u2014 1:5"},
        {"the job over", [] { keys::TimerStarts.Set(0); }, "Take the seeder to a ploughed field"},
        {"driving the harvester to a ripe field",
         [] {
             keys::CurrentStatus("Field7").Set("canstartharvesting");
             GameManager::selectedVehicleID = GameManager::HarvesterIndex;
         },
         "Drive into a ripe field to harvest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.set();
        // The line on screen is refreshed as frames pass, so one frame must go by before it is
        // read.
        Frames(1);
        EXPECT_EQ(task->Line->text, c.line);
    }
    // A label that already has its space, or a name with no number, comes back unchanged. Names
    // such as Field10 gain the space, as the lines above show.
    EXPECT_EQ(TaskLine::FieldLabel("Field 3"), "Field 3");
    EXPECT_EQ(TaskLine::FieldLabel("Orchard"), "Orchard");
}

// The next step names only work some field's stored status allows now; else the next work in the
// crop's cycle, or waiting.
TEST_F(FirstMinutes, TheTaskLinesNextStepFollowsTheFieldsStoredStatus) {
    Load();
    // The empty optional stands for no machine on the hitch and no harvester being driven.
    const std::optional<JobToDo> none, plough = JobToDo::plowing, sprayer = JobToDo::spraying,
                                       harvester = JobToDo::harvesting, trolley = JobToDo::selling;
    struct Case {
        const char* state;
        std::optional<JobToDo> in; // the machine on, or the harvester driven
        std::map<std::string, std::string> fields; // the rest are barren
        bool grownForSpraying;
        const char* line;
    };
    // These rows do not depend on each other, since the loop writes every field's status anew. The
    // two sprayer rows with a seeded field differ only in the grown flag, and that alone turns
    // waiting into work.
    const Case cases[] = {
        {"the plough on, a fresh field", plough, {{"Field2", "fresh"}}, false, "Take the plough to a fresh field"},
        {"just sprayed, nothing else", sprayer, {{"Field1", "sprayed"}}, false, "Wait for the crops to grow"},
        {"just sprayed, a fresh field", sprayer, {{"Field1", "sprayed"}, {"Field5", "fresh"}}, false,
         "Hitch the plough: a field is fresh"},
        {"the sprayer on, a crop up", sprayer, {{"Field1", "seeded"}}, true, "Take the sprayer to a sown field"},
        {"the sprayer on, a crop not up yet", sprayer, {{"Field1", "seeded"}}, false, "Wait for the crops to grow"},
        {"sold, the field harvested", harvester, {{"Field1", "harvested"}}, false, "Hitch the trolley: a field is harvested"},
        {"the harvester, a crop ripe", harvester, {{"Field3", "canstartharvesting"}}, false,
         "Drive into a ripe field to harvest"},
        {"just cleared, a fresh field", trolley, {{"Field2", "fresh"}}, false, "Hitch the plough: a field is fresh"},
        {"just cleared, a ploughed field", trolley, {{"Field2", "soiled"}}, false, "Hitch the seeder: a field is ploughed"},
        {"just cleared, every field", trolley, {}, false, "Every field is cleared"},
        {"nothing on, a ripe field only", none, {{"Field4", "canstartharvesting"}}, false,
         "Take the harvester: a crop is ripe"},
        {"nothing on, a fresh field", none, {{"Field4", "fresh"}}, false, "Back up into a machine to hitch it"},
    };
    // Kept before the loop, because the harvester rows overwrite the selected vehicle and later
    // rows need the tractor back.
    const int tractorID = GameManager::selectedVehicleID;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        for (const auto& field : gm->AllFields) {
            const std::string& name = field->FieldName();
            // Fields a row does not list are set to barren, so no status is left over from the row
            // before.
            keys::CurrentStatus(name).Set(c.fields.count(name) ? c.fields.at(name) : "barren");
            keys::CropIsfullyGrownForSpraying(name).Set(c.grownForSpraying);
        }
        // The harvester is driven, not hitched. It is therefore told by the selected vehicle, with
        // MachineAttached left at 0. An empty optional never equals it.
        const bool harvesting = c.in == harvester;
        GameManager::selectedVehicleID = harvesting ? GameManager::HarvesterIndex : tractorID;
        keys::MachineAttached.Set(c.in && !harvesting ? 1 : 0);
        // With nothing on the hitch, Job keeps the last row's value, so those rows also show that
        // a leftover job does not steer the line.
        if (c.in && !harvesting) GameManager::Job = *c.in;
        // The text is asked for directly, so no frame has to pass.
        EXPECT_EQ(task->Text(), c.line);
    }
}

TEST_F(FirstMinutes, AHitchIsConfirmedByTheMachinesNameForAFewSeconds) {
    Load();
    HudNotice* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->gameObject()->activeSelf());
    PushPloughOn();
    ASSERT_EQ(keys::MachineAttached.Get(), 1);
    EXPECT_TRUE(notice->gameObject()->activeSelf());
    EXPECT_EQ(notice->Message->text, "Plough attached");
    // The notice came up during the five frames of the push, so part of its time is already used.
    // Stopping 0.3 s short leaves room for that, and the next 0.4 s go past the end.
    Seconds(notice->Seconds - 0.3);
    EXPECT_TRUE(notice->gameObject()->activeSelf());
    Seconds(0.4);
    EXPECT_FALSE(notice->gameObject()->activeSelf());
}

TEST_F(FirstMinutes, BackingUpSlowlyToAMachineTheCameraLooksBehindAndReverseStaysSlow) {
    Load();
    auto* camera = world.FindObjectOfType<engine::VehicleCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(tractor->maxReverseSpeed, tractor->maxSpeed / 2) << "reverse tops out well below forward";
    // The plough waits 12 m behind the tractor.
    const Vector3 back = tractor->transform()->position() - tractor->transform()->forward() * 12.f;
    gm->plow->transform()->SetPositionAndRotation(back + Vector3{0, 0.05f, 0}, tractor->transform()->rotation());
    Frames(5);
    // The axis keeps its value until it is set again, so this is a held reverse for the whole
    // three seconds.
    engine::Input::SetAxis("Vertical", -1);
    Seconds(3);
    EXPECT_TRUE(camera->lookBehind);
    EXPECT_GT(camera->behindBlend(), 0.5f);
    // The margin allows a small overshoot of 5% plus 0.3: a limit of 5 would let 5.55 pass.
    EXPECT_LE(tractor->speed, tractor->maxReverseSpeed * 1.05f + 0.3f);
    engine::Input::SetAxis("Vertical", 1);
    Seconds(3);
    EXPECT_FALSE(camera->lookBehind) << "driving off forwards looks ahead again";

    // Backing up with no machine behind looks ahead as ever.
    gm->plow->transform()->SetPosition(tractor->transform()->position() + tractor->transform()->forward() * 40.f);
    // Two seconds without throttle come between driving forwards and reversing again.
    engine::Input::SetAxis("Vertical", 0);
    Seconds(2);
    engine::Input::SetAxis("Vertical", -1);
    Seconds(2);
    EXPECT_FALSE(camera->lookBehind);
    engine::Input::SetAxis("Vertical", 0);
}

TEST_F(FirstMinutes, EachFieldsNameStandsOnASignAtItsGate) {
    Load();
    const FarmLayout layout = LoadFarmLayout();
    // Without this check an empty layout would pass, as the loop would test nothing.
    ASSERT_FALSE(layout.fields.empty());
    for (const FieldLayout& f : layout.fields) {
        SCOPED_TRACE(f.fieldName);
        GameObject* field = world.Find(f.fieldName);
        ASSERT_NE(field, nullptr);
        engine::Transform* sign = field->transform()->Find("GateSign");
        ASSERT_NE(sign, nullptr);
        const Vector3 at = sign->position();
        // The entrance is a point on the ground plane, so its y is the world's z. Height plays no
        // part in the distance.
        EXPECT_LT(std::hypot(at.x - f.entrance.x, at.z - f.entrance.y), 12.f) << "beside the gate";
        engine::Transform* name = sign->Find("Name");
        ASSERT_NE(name, nullptr);
        const auto* r = name->gameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(r && r->sharedMaterial && r->sharedMaterial->mainTexture);
        std::string words = TaskLine::FieldLabel(f.fieldName);
        // std::toupper is undefined for negative values, hence the cast to unsigned char first.
        // Field1 becomes "Field 1", then "FIELD 1", and the texture must be named "Sign FIELD 1".
        for (char& c : words) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(r->sharedMaterial->mainTexture->name, "Sign " + words);
    }
}

// Each row gives a place in the file, the bad value put there and the exact message expected. The
// time for a change is tested at both ends: 0 is too small and 600 is over the limit of 60. The
// nullptr rows expect the entry to be reported as missing.
TEST(FirstMinutesData, EachBadEntryOfTheDrivingScreensFileIsNamed) {
    testing::ExpectEachBadEntryNamed(
        "hud.json",
        {{"/wallet/changeSeconds", 0, "data/hud.json: wallet.changeSeconds: expected a number above 0"},
         {"/wallet/changeSeconds", 600, "data/hud.json: wallet.changeSeconds: expected at most 60 seconds"},
         {"/task/jobs/plowing", nullptr, "data/hud.json: task.jobs.plowing: missing"},
         {"/reversing/range", -3, "data/hud.json: reversing.range: expected a number above 0"},
         {"/interface/rects/Wallet", nullptr, "data/hud.json: interface.rects.Wallet: missing"}},
        [](const DataFile& f) { LoadHudData(f); });
}

} // namespace
} // namespace farm
