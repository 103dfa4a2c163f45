// Saved places across a restart, switching between tractor and harvester, and the rescues, on the
// real farm scene.
#include <gtest/gtest.h>

#include <cmath>

#include "farm/gameplay/JobClock.h"
#include "farm/gameplay/SavePosition.h"
#include "farm/gameplay/WalletView.h"
#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/MachineJob.h"
#include "farm/market/ShopsManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/DriverFigure.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;

// Loads the farm scene in a test world, moves vehicles and machines by hand or presses the game's
// own buttons, lets simulated time pass, and then checks both the scene and the stored keys. Keys
// that should shape the start are set before LoadFarm, which also finds the GameManager the other
// helpers work through. Restart goes through the menu scene and loads the farm anew, so objects
// have to be looked up again after it. Places are compared on the ground plane and headings across
// the 360 degree wrap.
float Yaw(const engine::Transform* t) { return t->eulerAngles().y; }
// The remainder lies between -180 and 180, so 359 and 1 are 2 degrees apart: 358 becomes -2, and
// its size is 2.
float YawGap(float a, float b) { return std::fabs(std::remainder(a - b, 360.f)); }
// Height is left out, so a vehicle settling on its wheels does not count as having moved.
float FlatGap(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class SwitchingTest : public testing::FarmTest {
protected:
    void LoadFarm() {
        keys::TutorialID.Set(3); // a later start: no intro holding the tractor
        RegisterFarmScenes(world);
        // Set on every load, so a test that needs adverts calls UseRewardedAdverts after LoadFarm,
        // not before.
        world.services.network = engine::NetworkReachability::NotReachable;
        world.LoadScene(kFarmSceneIndex);
        world.Step(0.02f);
        world.Step(0.02f);
        gm = world.FindObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    // Leaving the game and starting it again: only the store is kept.
    void Restart() {
        // Statics outlive a scene within one process, so they are reset by hand to stand in for a
        // fresh start. LoadFarm then points gm at the new scene's manager.
        GameManager::ResetStatics();
        world.LoadScene(kMenuSceneIndex);
        world.Step(0.02f);
        world.Step(0.02f);
        LoadFarm();
    }
    void UseRewardedAdverts() {
        world.services.network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
        world.services.advertsAvailable = true;
    }
    bool Press(const std::string& name) {
        GameObject* go = world.Find(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        // False when the object is not found, has no button, or the button refuses the press, so
        // an ASSERT_TRUE around it covers all three.
        return button && button->Press();
    }
    engine::VehicleController* Tractor() const { return gm->ChosenTractor(); }
    engine::VehicleController* Harvester() const { return gm->Harvester(); }
    MachineJob* Machine(GameObject* go) const { return go->GetComponent<MachineJob>(); }
    void Hitch(GameObject* machine) {
        // Asks the chosen tractor's attach zone directly, so the tractor need not be driven up to
        // the machine first.
        auto* zone = Tractor()->transform()->Find("AttachZone")->gameObject()->GetComponent<AttachMachine>();
        ASSERT_TRUE(zone->Attach(*Machine(machine)));
        Seconds(2); // the attach's short freeze and brake
    }
    bool Seated(engine::VehicleController* v) const {
        auto* figure = v->GetComponent<engine::DriverFigure>();
        // The seat is judged by the active flag of the driver model's parent, not of the model
        // itself. The figure must have at least one model.
        return figure->driverModels.front()->transform()->parent()->gameObject()->activeSelf();
    }
    engine::VehicleCamera* Camera() const { return world.FindObjectOfType<engine::VehicleCamera>(); }
    // Null until LoadFarm has run, and replaced by each further load.
    GameManager* gm = nullptr;
};

// ------------------------------------------------------------------ places across a restart

TEST_F(SwitchingTest, EveryVehicleAndParkedMachineIsWhereItWasLeftAfterARestart) {
    LoadFarm();
    struct Case {
        const char* name;
        Vector3 to;
        float yaw;
    };
    const Case cases[] = {{"Tractor0", {300, 0.6f, 300}, 45}, {"Plough", {200, 0.1f, 210}, 30},
                          {"Seeder", {205, 0.1f, 240}, 200}, {"Harvestor", {250, 0.3f, 260}, 90}};
    for (const Case& c : cases) {
        GameObject* go = world.Find(c.name);
        ASSERT_NE(go, nullptr) << c.name;
        // Placed by hand and not driven: only the saving and restoring are under test.
        go->transform()->SetPositionAndRotation(c.to, engine::Quaternion::Euler(0, c.yaw, 0));
    }
    Seconds(31); // past the tractor's and the machines' saves
    // Copies of the positions, taken after settling, because the objects themselves are looked up
    // anew in the restarted scene.
    std::vector<Vector3> left;
    for (const Case& c : cases) left.push_back(world.Find(c.name)->transform()->position());

    Restart();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const engine::Transform* t = world.Find(cases[i].name)->transform();
        // Compared twice: with where it stood just before the restart, which tests the restoring,
        // and with where it was put, which would show it drifting off beforehand.
        EXPECT_LT(FlatGap(t->position(), left[i]), 0.3f);
        EXPECT_LT(FlatGap(t->position(), cases[i].to), 0.5f);
        EXPECT_LT(YawGap(Yaw(t), cases[i].yaw), 2.f);
    }
    EXPECT_EQ(gm->Player.get(), Tractor()->gameObject());
}

TEST_F(SwitchingTest, MachinesWithoutStoredPlacesStandAtHomeFacingAsHomeDoes) {
    LoadFarm();
    for (const char* name : {"Plough", "Seeder", "Sprayer", "Trolley", "Harvestor"}) {
        SCOPED_TRACE(name);
        auto* place = world.Find(name)->GetComponent<SavePosition>();
        ASSERT_NE(place, nullptr);
        const engine::Transform* home = place->StartingPos.get();
        EXPECT_LT(FlatGap(place->transform()->position(), home->position()), 0.3f);
        EXPECT_LT(YawGap(Yaw(place->transform()), Yaw(home)), 1.f);
    }
    // The loop only compares the harvester with its home; this pins the home's own heading to a
    // number.
    EXPECT_LT(YawGap(Yaw(world.Find("Harvestor")->transform()), 270), 1.f) << "not the machines' default angle";
}

TEST_F(SwitchingTest, TheHarvesterDrivenWhenTheGameWasLeftIsDrivenAgain) {
    // Both keys have to be stored before the load, since the choice of vehicle is made as the farm
    // starts.
    keys::MachineBought("harvesting").Set(1);
    keys::SwitchToHarvi.Set(1);
    LoadFarm();
    EXPECT_EQ(GameManager::selectedVehicleID, GameManager::HarvesterIndex);
    EXPECT_EQ(gm->Player.get(), Harvester()->gameObject());
    EXPECT_TRUE(Harvester()->enabled());
    EXPECT_FALSE(Tractor()->enabled());
    EXPECT_TRUE(Seated(Harvester()));
    EXPECT_FALSE(Seated(Tractor()));
    EXPECT_TRUE(Machine(gm->harvestor.get())->ThisMachineIsSelected);
    EXPECT_EQ(Camera()->target.get(), Harvester()->transform());
    // The button pictures the vehicle it would switch to, so the tractor's image shows while the
    // harvester is driven.
    EXPECT_TRUE(gm->SwitchTractorImage->activeSelf());
    EXPECT_FALSE(gm->SwitchHarviImage->activeSelf());
}

TEST_F(SwitchingTest, EachPlaceKeepsOneSavingCycleHoweverOftenItIsAsked) {
    LoadFarm();
    GameObject* plough = gm->plow.get();
    auto* place = plough->GetComponent<SavePosition>();
    // Five rounds of hitching, detaching, switching the object off and on, and resetting its
    // place. If any of these left an extra saving cycle running, it would show up below.
    for (int i = 0; i < 5; ++i) {
        Hitch(plough);
        gm->DetachMachine();
        Seconds(1);
        plough->SetActive(false);
        plough->SetActive(true);
        place->ResetPos();
        Seconds(0.5);
    }
    place->SavePos();
    // Kinematic, so that physics cannot move the plough off x = 150 while the test waits.
    plough->GetComponent<engine::Rigidbody>()->isKinematic = true;
    plough->transform()->SetPosition({150, 0.05f, 150});
    // A marker no real save would write here: the next save replaces it with 150. It must survive
    // 19.9 seconds after SavePos and be gone at 20.1, so a leftover cycle saving at some other
    // moment is caught.
    keys::Xpos("Plough").Set(-1);
    Seconds(19.9);
    EXPECT_FLOAT_EQ(keys::Xpos("Plough").Get(), -1) << "another cycle saved in between";
    Seconds(0.2);
    EXPECT_NEAR(keys::Xpos("Plough").Get(), 150, 0.01);
}

TEST_F(SwitchingTest, ADetachedMachineIsFoundWhereItWasLeft) {
    LoadFarm();
    Hitch(gm->plow.get());
    Tractor()->transform()->SetPosition({330, 0.6f, 420});
    // Time for the hitched plough to follow the tractor to its new place.
    Seconds(1);
    gm->DetachMachine();
    const Vector3 left = gm->plow->transform()->position();
    // No time passes between the detach and this check, so the detach itself has to store the
    // place without waiting for the next periodic save.
    EXPECT_NEAR(keys::Xpos("Plough").Get(), left.x, 0.01);
    EXPECT_NEAR(keys::Zpos("Plough").Get(), left.z, 0.01);
}

// ------------------------------------------------------------------ switching

TEST_F(SwitchingTest, SwitchingToTheHarvesterAndBackKeepsTheTractorAndItsMachine) {
    keys::MachineBought("harvesting").Set(1);
    for (bool withPlough : {false, true}) {
        SCOPED_TRACE(withPlough ? "plough hitched" : "nothing hitched");
        // Each round starts from a reset process, so the bought harvester is stored again after
        // the reset and before the load.
        testing::ResetProcess();
        keys::MachineBought("harvesting").Set(1);
        LoadFarm();
        if (withPlough) Hitch(gm->plow.get());
        Seconds(1);
        // Taken after a second of settling, so the tight limits further down measure the switching
        // alone.
        const Vector3 at = Tractor()->transform()->position();
        const float yaw = Yaw(Tractor()->transform());
        const Vector3 ploughAt = gm->plow->transform()->position();

        ASSERT_TRUE(Press("SwitchingButton"));
        EXPECT_EQ(keys::SwitchToHarvi.Get(), 1);
        EXPECT_EQ(gm->Player.get(), Harvester()->gameObject());
        EXPECT_EQ(GameManager::Job, JobToDo::harvesting);
        EXPECT_TRUE(Machine(gm->harvestor.get())->ThisMachineIsSelected);
        // A hitched plough stays on the parked tractor but is not the selected machine while the
        // harvester is driven, and its detach button is hidden.
        EXPECT_FALSE(Machine(gm->plow.get())->ThisMachineIsSelected);
        EXPECT_FALSE(gm->DetachButton->activeSelf());
        EXPECT_TRUE(Harvester()->enabled());
        EXPECT_FALSE(Tractor()->enabled());
        // The vehicle left behind is kinematic, which holds it in place; the one being driven is
        // handed back to physics.
        EXPECT_TRUE(Tractor()->GetComponent<engine::Rigidbody>()->isKinematic);
        EXPECT_FALSE(Harvester()->GetComponent<engine::Rigidbody>()->isKinematic);
        EXPECT_TRUE(Seated(Harvester()));
        EXPECT_FALSE(Seated(Tractor()));
        EXPECT_EQ(Camera()->target.get(), Harvester()->transform());
        EXPECT_FLOAT_EQ(Camera()->distance, 12);
        Seconds(5);

        ASSERT_TRUE(Press("SwitchingButton"));
        EXPECT_EQ(keys::SwitchToHarvi.Get(), 0);
        EXPECT_EQ(gm->Player.get(), Tractor()->gameObject());
        EXPECT_TRUE(Tractor()->enabled());
        EXPECT_FALSE(Harvester()->enabled());
        EXPECT_TRUE(Seated(Tractor()));
        EXPECT_FALSE(Seated(Harvester()));
        EXPECT_FALSE(Machine(gm->harvestor.get())->ThisMachineIsSelected);
        EXPECT_EQ(Camera()->target.get(), Tractor()->transform());
        Seconds(2);
        EXPECT_LT(FlatGap(Tractor()->transform()->position(), at), 0.05f);
        EXPECT_LT(YawGap(Yaw(Tractor()->transform()), yaw), 0.5f);
        // The button returns only if there is something to detach.
        EXPECT_EQ(gm->DetachButton->activeSelf(), withPlough);
        if (withPlough) {
            // The hitch is both a parent in the hierarchy and a joint in physics, and both have to
            // come through the switch.
            EXPECT_EQ(gm->plow->transform()->parent(), Tractor()->transform());
            EXPECT_NE(gm->plow->GetComponent<engine::FixedJoint>(), nullptr);
            EXPECT_LT(FlatGap(gm->plow->transform()->position(), ploughAt), 0.05f);
            EXPECT_TRUE(Machine(gm->plow.get())->ThisMachineIsSelected);
            EXPECT_EQ(GameManager::Job, JobToDo::plowing);
            EXPECT_FLOAT_EQ(Camera()->distance, 10) << "out for the plough";
        }
    }
}

TEST_F(SwitchingTest, WithoutTheHarvesterTheSwitchDoesNothing) {
    LoadFarm();
    EXPECT_FALSE(gm->SwitchingButton->activeSelf());
    // Called directly because the hidden button offers no way in; the method has to refuse by
    // itself.
    gm->SwitchBetweenTractorAndHarvi();
    EXPECT_EQ(keys::SwitchToHarvi.Get(), 0);
    EXPECT_EQ(gm->Player.get(), Tractor()->gameObject());
    // Takes effect in the running scene, with no reload, and the button then pictures the
    // harvester.
    gm->OfferHarvester(); // bought in the shop
    EXPECT_TRUE(gm->SwitchingButton->activeSelf());
    EXPECT_TRUE(gm->SwitchHarviImage->activeSelf());
}

TEST_F(SwitchingTest, ATimedJobsTimeOutCleansItsOwnMachineAfterASwitch) {
    keys::MachineBought("harvesting").Set(1);
    LoadFarm();
    Hitch(gm->plow.get());
    // Three seconds on the clock, outlasted by the four second wait below.
    keys::TimeforJobOfField("Field1").Set(3);
    ASSERT_TRUE(StartJobClock(*gm, "Field1"));
    MachineJob* plough = Machine(gm->plow.get());
    // The counts are set by hand and differ, 7 for the plough and 2 for the harvester, so the
    // checks can tell which machine the time-out cleared. The clock was started for ploughing, but
    // the harvester is the current vehicle when it runs out.
    plough->HowMuchfieldPartsDone = 7;
    ASSERT_TRUE(Press("SwitchingButton"));
    MachineJob* harvester = Machine(gm->harvestor.get());
    harvester->HowMuchfieldPartsDone = 2;
    Seconds(4);
    EXPECT_EQ(keys::TimerStarts.Get(), 0);
    EXPECT_EQ(plough->HowMuchfieldPartsDone, -1) << "the next ploughing job starts from nothing";
    EXPECT_EQ(harvester->HowMuchfieldPartsDone, 2);
}

TEST_F(SwitchingTest, SwitchingToTheHarvesterInARipeFieldStartsItsJob) {
    keys::MachineBought("harvesting").Set(1);
    // The field's state and the harvester's place are stored before the load, so the farm starts
    // with it already standing in the ripe field. The switch, not an entry by driving, has to
    // start the job.
    keys::CurrentStatus("Field7").Set("canstartharvesting");
    keys::Xpos("Harvestor").Set(120);
    keys::Zpos("Harvestor").Set(300); // parked inside Field7
    LoadFarm();
    EXPECT_EQ(keys::TimerStarts.Get(), 0) << "a parked harvester starts nothing";
    ASSERT_TRUE(Press("SwitchingButton"));
    Frames(3);
    EXPECT_EQ(keys::TimerStarts.Get(), 1);
    EXPECT_EQ(keys::CurrentJobField.Get(), "Field7");
    EXPECT_TRUE(gm->FieldPopUpStatus->activeSelf());
    EXPECT_EQ(gm->PopUpLabel("title")->text, "MISSION START!");
    EXPECT_TRUE(gm->harvestingButton->activeSelf());
    Seconds(2);
    EXPECT_LT(FlatGap(Harvester()->transform()->position(), {120, 0, 300}), 0.5f)
        << "driven from where it was parked, not flung by the move to its saved place";
    // FlatGap ignores height, so being thrown upwards needs a check of its own.
    EXPECT_NEAR(Harvester()->transform()->position().y, 0, 0.3);
}

TEST_F(SwitchingTest, AFarmStartInTheHarvesterKeepsItsCameraWithThePloughStoredAsHitched) {
    keys::MachineBought("harvesting").Set(1);
    // The store says two things at once: the harvester is driven and a plough is on the tractor.
    // Restoring the hitch must not take over the camera, the selection or the detach button.
    keys::SwitchToHarvi.Set(1);
    keys::MachineAttached.Set(1);
    keys::MachineName.Set("plowing");
    LoadFarm();
    Seconds(4); // past any camera move
    EXPECT_EQ(gm->plow->transform()->parent(), Tractor()->transform());
    EXPECT_FALSE(Machine(gm->plow.get())->ThisMachineIsSelected);
    EXPECT_EQ(Camera()->target.get(), Harvester()->transform());
    EXPECT_FLOAT_EQ(Camera()->distance, 12) << "the harvester's, not the plough's";
    EXPECT_FALSE(gm->DetachButton->activeSelf());
    ASSERT_TRUE(Press("SwitchingButton"));
    // Checked straight after the press, with no time passing: the distance goes from the
    // harvester's 12 to the plough's 10 at once.
    EXPECT_FLOAT_EQ(Camera()->distance, 10) << "back behind the plough";
    EXPECT_TRUE(gm->DetachButton->activeSelf());
}

// ------------------------------------------------------------------ rescues

TEST_F(SwitchingTest, RescuingTheTractorKeepsItsMachine) {
    LoadFarm();
    UseRewardedAdverts();
    Hitch(gm->plow.get());
    // Lifted to a height of 3 and far from the rescue spot, with the plough still hitched.
    Tractor()->transform()->SetPosition({200, 3, 200});
    gm->ResetThisVehicle();
    Seconds(1);
    EXPECT_LT(FlatGap(Tractor()->transform()->position(), {380, 1, 450}), 0.5f) << "settled on its wheels";
    EXPECT_EQ(gm->plow->transform()->parent(), Tractor()->transform());
    EXPECT_EQ(keys::MachineAttached.Get(), 1);
}

TEST_F(SwitchingTest, RescuingTheHarvesterSendsItHomeAndKeepsItSolid) {
    keys::MachineBought("harvesting").Set(1);
    LoadFarm();
    UseRewardedAdverts();
    ASSERT_TRUE(Press("SwitchingButton"));
    Harvester()->transform()->SetPosition({100, 0.5f, 100});
    // The rescue takes two presses: the first opens the choice, the second picks the current
    // vehicle only.
    ASSERT_TRUE(Press("RescueButton"));
    ASSERT_TRUE(Press("RescueCurrentButton"));
    Seconds(5.5);
    const Vector3 home = world.Find("HarvestorHome")->transform()->position();
    EXPECT_LT(FlatGap(Harvester()->transform()->position(), home), 0.2f);
    // A trigger collider reports contact but blocks nothing, so it has to be solid again once the
    // rescue is over.
    EXPECT_FALSE(Harvester()->GetComponent<engine::BoxCollider>()->isTrigger) << "it would drive through walls";
    EXPECT_TRUE(world.Find("HarviCenter")->activeInHierarchy());
    EXPECT_NEAR(keys::Xpos("Harvestor").Get(), home.x, 0.2);
}

TEST_F(SwitchingTest, RescuingEverythingSendsTheMachinesHomeThroughTheDetach) {
    LoadFarm();
    UseRewardedAdverts();
    Hitch(gm->plow.get());
    // The three machines checked below start out differently: the plough hitched, the seeder
    // standing out in the open, the sprayer not moved at all.
    gm->seeder->transform()->SetPosition({300, 0.1f, 380});
    Tractor()->transform()->SetPosition({250, 0.6f, 300});
    Seconds(1);
    ASSERT_TRUE(Press("RescueButton"));
    ASSERT_TRUE(Press("RescueAllButton"));
    // Read right after the press, before the rescue has had time to run.
    EXPECT_EQ(keys::Rescue.Get(), 2);
    EXPECT_FALSE(world.Find("RescuePanel")) << "closed once a rescue is chosen";
    EXPECT_FALSE(GameManager::FreezeGamePlay);
    Seconds(5.5);
    EXPECT_EQ(keys::MachineAttached.Get(), 0);
    EXPECT_FALSE(gm->DetachButton->activeSelf());
    for (GameObject* machine : {gm->plow.get(), gm->seeder.get(), gm->sprayer.get()}) {
        SCOPED_TRACE(machine->name);
        const engine::Transform* home = machine->GetComponent<SavePosition>()->StartingPos.get();
        // Both the parent and the joint have to be gone; a joint left over would still tie the
        // machine to the tractor.
        EXPECT_NE(machine->transform()->parent(), Tractor()->transform());
        EXPECT_EQ(machine->GetComponent<engine::FixedJoint>(), nullptr);
        EXPECT_LT(FlatGap(machine->transform()->position(), home->position()), 0.3f);
        EXPECT_FALSE(Machine(machine)->ThisMachineIsSelected);
    }
    EXPECT_NEAR(keys::Xpos("Plough").Get(), gm->plow->GetComponent<SavePosition>()->StartingPos->position().x, 0.3);
    // Two more seconds give any leftover pull from the plough time to show in the tractor's place.
    Seconds(2);
    EXPECT_LT(FlatGap(Tractor()->transform()->position(), {380, 1, 450}), 0.5f) << "not yanked by the plough";
}

TEST_F(SwitchingTest, RescuingEverythingFromTheHarvesterLeavesItsCameraAlone) {
    keys::MachineBought("harvesting").Set(1);
    LoadFarm();
    Hitch(gm->plow.get());
    ASSERT_TRUE(Press("SwitchingButton"));
    Seconds(1);
    // Called directly, past the panel and its adverts, so UseRewardedAdverts is not needed here.
    gm->ResetMachines();
    Seconds(4);
    EXPECT_EQ(keys::MachineAttached.Get(), 0);
    EXPECT_NE(gm->plow->transform()->parent(), Tractor()->transform());
    // The plough is detached from a tractor nobody is driving, so target, distance and height all
    // have to stay the harvester's.
    EXPECT_EQ(Camera()->target.get(), Harvester()->transform());
    EXPECT_FLOAT_EQ(Camera()->distance, 12);
    EXPECT_FLOAT_EQ(Camera()->height, 5) << "the harvester's, not settling for the tractor";
}

TEST_F(SwitchingTest, RescuingEverythingLeavesAHitchedTrolleyAndSaysSo) {
    LoadFarm();
    Hitch(gm->trolly.get());
    // A loose machine set out as well, to show that the others still go home while the trolley
    // stays hitched.
    gm->plow->transform()->SetPosition({300, 0.1f, 380});
    Seconds(1);
    gm->ResetMachines();
    Seconds(1);
    EXPECT_EQ(gm->trolly->transform()->parent(), Tractor()->transform());
    EXPECT_EQ(keys::MachineAttached.Get(), 1);
    EXPECT_EQ(keys::MachineName.Get(), "selling");
    EXPECT_TRUE(gm->DetachButton->activeSelf());
    EXPECT_LT(FlatGap(gm->plow->transform()->position(), {410, 0, 530}), 0.3f);
}

// A shop screen as the wallet sees it.
class CountingWalletView final : public WalletView {
public:
    // Counts the calls, so a test can tell one refresh from none or from several.
    int refreshed = 0;
    void UpdateCashCoins() override { ++refreshed; }
};

TEST_F(SwitchingTest, FreeCoinsGoThroughTheWalletAndRefreshOpenScreens) {
    LoadFarm();
    auto* open = world.CreateGameObject("OpenShop")->AddComponent<CountingWalletView>();
    GameObject* closed = world.CreateGameObject("ClosedShop");
    auto* hidden = closed->AddComponent<CountingWalletView>();
    // Deactivated only after the view is added, so the component exists and is merely hidden.
    closed->SetActive(false);
    ShopKeys::TotalCash().Set(100);
    // The mirror is loaded from the store first, so both start at 100. The gift of 250 then has to
    // bring both to 350.
    ShopsManager::LoadWallet();
    gm->GiveFreeCoins();
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 350);
    EXPECT_EQ(ShopsManager::TotalCashAmount, 350) << "the mirror follows";
    // The lifetime sum holds only the 250 that came through the wallet; the 100 written straight
    // into the store is not counted as earned.
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalCashKey).Get(), 250);
    EXPECT_EQ(open->refreshed, 1);
    EXPECT_EQ(hidden->refreshed, 0);
}

} // namespace
} // namespace farm
