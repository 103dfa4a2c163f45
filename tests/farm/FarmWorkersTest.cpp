// Farm workers and animals: the worker's loop of walking and work, its hand and plants, the animals'
// paths, and the workers shown and hidden with their field on the real farm scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "farm/fields/EnableProp.h"
#include "farm/fields/FarmerAnimation.h"
#include "farm/fields/FollowPath.h"
#include "farm/fields/InitializeCrops.h"
#include "farm/fields/PlantPool.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "scenes/FarmScene.h"
#include "scenes/FarmWorkers.h"
#include "scenes/SceneRegistry.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;

// A worker on a small world: three waypoints 4 m apart, 2 m/s, one second of work; a hand in front
// of its feet and a pooling object.
class WorkerTest : public testing::FarmTest {
protected:
    void SetUp() override {
        // A fixed seed makes each run draw the same random values.
        world.services.random.Seed(3);
        // Both the seedling in the worker's hand and the plants that tests put on the ground come
        // from this template. It is kinematic and a trigger, so it stays where it is put until the
        // worker lets it drop.
        world.RegisterTemplate("Seedling", [](engine::World& w) {
            GameObject* plant = w.CreateGameObject("Seedling");
            plant->tag = "Plant";
            plant->AddComponent<engine::Rigidbody>()->isKinematic = true;
            auto* box = plant->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = {0.2f, 0.4f, 0.2f};
            return plant;
        });
        pool = world.CreateGameObject("PoolingItems")->AddComponent<PlantPool>();
        ground = world.CreateGameObject("Ground");
        auto* floor = ground->AddComponent<engine::BoxCollider>();
        floor->size = {100, 1, 100};
        // The box is 1 m thick, so a centre at -0.5 puts its top face at y = 0, the height the
        // worker walks at.
        floor->center = {0, -0.5f, 0};
    }

    // Builds the worker with its hand as a child; the watering can and the seedling to hold hang
    // under the hand, and the water under the can. It also sets the fixture's `worker` and
    // `props`, which the helpers below dereference, so a test must call this before using them.
    FarmerAnimation* MakeWorker(const std::string& work, bool onlyWalk = false) {
        world.Build([&] {
            GameObject* go = world.CreateGameObject("Worker");
            auto c = std::make_shared<engine::AnimatorController>();
            c->AddState("Idle");
            // The names of the work flags are the same strings that AnimToPlay holds, so a test
            // can check the current work by asking for the flag of that name.
            for (const char* flag : {"PickWalk", "PullPlant", "PlantingPlant", "Watering"}) c->AddBool(flag);
            go->AddComponent<engine::Animator>()->controller = c;
            GameObject* hand = world.CreateGameObject("Hand");
            hand->transform()->SetParent(go->transform(), false);
            // When the worker stands at its first stop (0, 0, 4) facing +z, the hand is at (0,
            // 0.2, 4.5), which is where the pulling test puts its plant.
            hand->transform()->localPosition = {0, 0.2f, 0.5f};
            auto* reach = hand->AddComponent<engine::SphereCollider>();
            reach->isTrigger = true;
            reach->radius = 0.3f;
            // The hand's reach starts switched off, and the pulling test expects it to be off
            // again after the plant is let go.
            reach->SetEnabled(false);
            props = hand->AddComponent<EnableProp>();
            GameObject* can = world.CreateGameObject("WateringCan");
            can->transform()->SetParent(hand->transform(), false);
            GameObject* water = world.CreateGameObject("Water");
            water->transform()->SetParent(can->transform(), false);
            water->SetActive(false);
            can->SetActive(false);
            props->WateringCan = can;
            GameObject* hold = world.Instantiate("Seedling", hand->transform());
            hold->SetActive(false);
            props->PlantToHold = hold;

            worker = go->AddComponent<FarmerAnimation>();
            worker->AnimToPlay = work;
            worker->speed = 2;
            // Work lasts 1 s, with the plant appearing at 0.2 s and being let go at 0.6 s. The
            // tests' waits are chosen to land between these moments, so changing one of these
            // numbers means checking those waits too.
            worker->TimeForWork = 1;
            worker->PlantAppearsAfter = 0.2f;
            worker->LetGoAfter = 0.6f;
            worker->PulledPlantLies = 1;
            worker->OnlyWalk = onlyWalk;
            // From the origin each of the first three legs is 4 m, or 2 s at 2 m/s. The way back
            // from the third point to the first is the diagonal, about 5.7 m or 2.8 s.
            for (Vector3 p : {Vector3{0, 0, 4}, Vector3{4, 0, 4}, Vector3{4, 0, 0}}) {
                GameObject* wp = world.CreateGameObject("WayPoint");
                wp->transform()->localPosition = p;
                worker->wayPointList.push_back(wp->transform());
            }
        });
        return worker;
    }
    bool Flag(const char* name) const { return worker->animator->GetBool(name); }
    Vector3 At() const { return worker->transform()->position(); }
    // Steps until the worker stops at a waypoint (false after `seconds`).
    bool UntilWorking(double seconds = 10) {
        // The state is tested before a frame is stepped, so a worker already at work returns true
        // without time passing. The default of 10 seconds allows about 500 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
            if (!worker->NotDoingWork) return true;
            Frames(1);
        }
        return false;
    }
    // The counterpart of UntilWorking. Calling the two in turn takes the worker from one stop to
    // the next; calling UntilWorking twice in a row would return at the same stop.
    bool UntilWalking(double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
            if (worker->NotDoingWork) return true;
            Frames(1);
        }
        return false;
    }

    PlantPool* pool = nullptr;
    GameObject* ground = nullptr;
    FarmerAnimation* worker = nullptr;
    EnableProp* props = nullptr;
};

TEST_F(WorkerTest, WalksEachWaypointWorksThereAndSwapsPullingAndPlantingAfterALoop) {
    MakeWorker("PullPlant");
    Frames(1);
    // The worker fills in the alternate work itself: starting with PullPlant, it gets
    // PlantingPlant to swap to.
    EXPECT_EQ(worker->AlternateAnim, "PlantingPlant");
    EXPECT_TRUE(Flag("PickWalk"));
    EXPECT_FALSE(Flag("PullPlant"));

    const Vector3 stops[] = {{0, 0, 4}, {4, 0, 4}, {4, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(UntilWorking()) << "stop " << k;
        EXPECT_EQ(At(), stops[k]) << "stop " << k;
        EXPECT_TRUE(Flag("PullPlant"));
        EXPECT_FALSE(Flag("PickWalk"));
        // Stands still while it works.
        Seconds(0.9);
        EXPECT_FALSE(worker->NotDoingWork);
        EXPECT_EQ(At(), stops[k]);
        // 0.9 s of the 1 s of work have passed, so the worker must set off within the 0.5 s
        // allowed here; work that took longer than about 1.4 s would fail.
        ASSERT_TRUE(UntilWalking(0.5)) << "the work takes TimeForWork";
        EXPECT_TRUE(Flag("PickWalk"));
        // On towards the next stop, not back to the first.
        EXPECT_EQ(worker->targetWayPoint.get(), worker->wayPointList[(k + 1) % 3].get());
    }
    // After the third stop the index has wrapped to 0, and that is when the two kinds of work
    // change places. The next stop then has to show the new flag.
    EXPECT_EQ(worker->currentWayPoint, 0);
    EXPECT_EQ(worker->AnimToPlay, "PlantingPlant");
    EXPECT_EQ(worker->AlternateAnim, "PullPlant");
    ASSERT_TRUE(UntilWorking());
    EXPECT_TRUE(Flag("PlantingPlant"));
    EXPECT_FALSE(Flag("PullPlant"));
}

TEST_F(WorkerTest, WateringWorkerWatersAtEveryStopOfEveryLoop) {
    MakeWorker("Watering");
    Frames(1);
    EXPECT_TRUE(props->WateringCan->activeSelf());
    // Four stops are one more than a full loop of three, so the last one shows that watering is
    // not swapped for other work when a loop ends.
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(UntilWorking()) << "stop " << k;
        EXPECT_TRUE(Flag("Watering"));
        EXPECT_TRUE(props->Water()->activeSelf()) << "stop " << k;
        ASSERT_TRUE(UntilWalking());
        EXPECT_FALSE(props->Water()->activeSelf());
    }
    EXPECT_EQ(worker->AnimToPlay, "Watering");
}

TEST_F(WorkerTest, OnlyWalkingNeverStopsOnlyWorkingNeverMoves) {
    MakeWorker("PullPlant", true);
    // 12 s at 2 m/s is about 24 m. The first loop ends after 12 m and the second after about 25.7
    // m, so just one swap has happened and PlantingPlant is current. A somewhat longer run would
    // pass the second swap and bring PullPlant back.
    Seconds(12);
    EXPECT_TRUE(worker->NotDoingWork);
    EXPECT_FALSE(Flag("PullPlant"));
    EXPECT_EQ(worker->AnimToPlay, "PlantingPlant") << "loops went by";

    // The mode is changed while the worker is inactive, so that it starts in the new mode when it
    // is shown again.
    worker->gameObject()->SetActive(false);
    worker->OnlyWalk = false;
    worker->OnlyDoWork = true;
    worker->AnimToPlay = "Watering";
    const Vector3 at = At();
    worker->gameObject()->SetActive(true);
    // Five seconds is several times TimeForWork, so the flags below show that a worker that only
    // works does not leave its stop when the time is up.
    Seconds(5);
    EXPECT_EQ(At(), at);
    EXPECT_TRUE(Flag("Watering"));
    EXPECT_FALSE(Flag("PickWalk"));
    EXPECT_TRUE(props->Water()->activeSelf());
}

TEST_F(WorkerTest, PullingTakesThePlantAtTheStopOnceAndDropsIt) {
    MakeWorker("PullPlant");
    // A plant where the hand is when the worker stands at its first stop, facing +z.
    GameObject* plant = world.Instantiate("Seedling", Vector3{0, 0.2f, 4.5f}, engine::Quaternion::identity());
    ASSERT_TRUE(UntilWorking());
    // A few frames let the hand's trigger meet the plant and the worker take it.
    Frames(3);
    ASSERT_EQ(props->PlantToPull.get(), plant);
    EXPECT_EQ(plant->transform()->parent(), props->transform());
    EXPECT_EQ(plant->tag, "Untagged") << "no second hand can take it";

    // A second plant in the hand is not taken while it holds one.
    GameObject* other = world.Instantiate("Seedling", props->transform()->position(), engine::Quaternion::identity());
    Frames(3);
    EXPECT_EQ(props->PlantToPull.get(), plant);
    EXPECT_EQ(other->transform()->parent(), nullptr);

    // Together with the six frames above this is about 0.72 s into the work, past the letting go
    // at 0.6 s.
    Seconds(0.6);
    EXPECT_EQ(plant->transform()->parent(), nullptr) << "let go";
    // The dropped plant is handed over to physics: no longer kinematic, so it falls, and no longer
    // a trigger, so the ground can hold it.
    EXPECT_FALSE(plant->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(plant->GetComponent<engine::BoxCollider>()->isTrigger);
    EXPECT_FALSE(props->Hand()->enabled());
    // The reference turns false once the object is destroyed, whereas the raw pointer would be
    // left dangling.
    engine::Ref<GameObject> dropped = plant;
    // Let go at 0.6 s and lying for 1 s, the plant is due to go at about 1.6 s; this wait ends at
    // about 1.9 s.
    Seconds(1.2);
    EXPECT_FALSE(dropped) << "gone after it lay a while";
}

TEST_F(WorkerTest, PlantsStayWhereTheyWerePutUnderThePoolAndTheOldestGo) {
    MakeWorker("PlantingPlant");
    // With a limit of two and three stops to plant at, the third plant pushes out the first.
    worker->PlantsKept = 2;
    std::vector<engine::Ref<GameObject>> planted;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(UntilWorking()) << "stop " << k;
        // 0.4 s falls between the plant's appearing at 0.2 s and its letting go at 0.6 s, so it
        // must be in the hand. The 0.3 s further down leads past the letting go, when it must hang
        // under the pool instead.
        Seconds(0.4);
        ASSERT_TRUE(worker->PlantInstantiated) << "a seedling in the hand";
        EXPECT_EQ(worker->PlantInstantiated->transform()->parent(), props->transform());
        Seconds(0.3);
        ASSERT_FALSE(worker->Planted().empty());
        // The newest plant is at the back of the list, so `planted` keeps them in planting order,
        // even after the worker has dropped the oldest from its own list.
        planted.push_back(worker->Planted().back());
        EXPECT_EQ(planted.back()->transform()->parent(), pool->transform());
        EXPECT_TRUE(planted.back()->activeSelf());
        ASSERT_TRUE(UntilWalking());
    }
    // One more frame gives the removal time to take effect before the references are read.
    Frames(1);
    EXPECT_FALSE(planted[0]) << "the oldest of three went";
    EXPECT_TRUE(planted[1] && planted[2]);
    EXPECT_EQ(worker->Planted().size(), 2u);
}

TEST_F(WorkerTest, WithoutAPoolPlantsStayAtTheSceneRootAndAnEmptyPropListShowsNothing) {
    // The pool has to be gone before the worker is made, so that the worker never has one to put
    // its plants under.
    engine::Destroy(pool->gameObject());
    Frames(1);
    MakeWorker("PlantingPlant");
    props->EnableRandomProp = true; // with nothing in the list
    ASSERT_TRUE(UntilWorking());
    ASSERT_TRUE(UntilWalking());
    ASSERT_EQ(worker->Planted().size(), 1u);
    EXPECT_EQ(worker->Planted().front()->transform()->parent(), nullptr);
}

TEST_F(WorkerTest, HiddenMidWorkDropsTheWorkAndWalksOnWhenShownAgain) {
    MakeWorker("PlantingPlant");
    ASSERT_TRUE(UntilWorking());
    // At 0.3 s the seedling is in the hand but not yet let go, so hiding the worker here
    // interrupts the work halfway.
    Seconds(0.3);
    engine::Ref<GameObject> inHand = worker->PlantInstantiated;
    ASSERT_TRUE(inHand);
    worker->gameObject()->SetActive(false);
    // Two seconds cover both the letting go and the end of the work, so a timer still running
    // while the worker is hidden would show up as a planted seedling.
    Seconds(2);
    EXPECT_FALSE(inHand);
    EXPECT_TRUE(worker->Planted().empty()) << "nothing lands while it is away";
    worker->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Flag("PickWalk"));
    ASSERT_TRUE(UntilWorking());
    // The interrupted stop is not repeated: the worker goes on to the second waypoint.
    EXPECT_EQ(At(), Vector3(4, 0, 4));
}

// ------------------------------------------------------------------ animals

class AnimalTest : public testing::FarmTest {
protected:
    // Makes a cow under a centre object at the origin, so its local position is its offset from
    // the centre. `circles` chooses between turning about that centre and walking between the
    // waypoints, and the points are laid out to suit.
    FollowPath* MakeAnimal(bool circles) {
        GameObject* centre = world.CreateGameObject("Centre");
        GameObject* go = world.CreateGameObject("Cow");
        go->transform()->SetParent(centre->transform(), false);
        auto* cow = go->AddComponent<FollowPath>();
        cow->speed = 2;
        cow->CowMove = circles;
        // Works as the radius of the circle: the circling test expects the cow to stay 4 m from
        // the centre.
        cow->circumference = 4;
        cow->rotspeed = 0.5f;
        // Walking, a square's corners; circling, points on its circle.
        const std::vector<Vector3> points = circles ? std::vector<Vector3>{{0, 0, 4}, {-4, 0, 0}, {0, 0, -4}}
                                                    : std::vector<Vector3>{{0, 0, 6}, {6, 0, 6}, {6, 0, 0}};
        for (Vector3 p : points) {
            GameObject* wp = world.CreateGameObject("WayPoint");
            wp->transform()->localPosition = p;
            cow->wayPointList.push_back(wp->transform());
        }
        return cow;
    }
};

TEST_F(AnimalTest, AWalkingAnimalGoesRoundItsWaypoints) {
    FollowPath* cow = MakeAnimal(false);
    std::vector<int> order;
    // The five arrivals take about 32.5 m, or 16 s at 2 m/s, well within the 30 s that 1500 frames
    // allow; the limit keeps a cow that is stuck from looping forever.
    for (int i = 0; i < 1500 && order.size() < 5; ++i) {
        const int before = cow->currentWayPoint;
        Frames(1);
        if (cow->currentWayPoint != before) order.push_back(cow->currentWayPoint);
        // Index and target have to change in the same frame, so they are compared after each one.
        EXPECT_EQ(cow->targetWayPoint.get(), cow->wayPointList[cow->currentWayPoint].get());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST_F(AnimalTest, ACirclingAnimalOnlyTurnsOnTheGroundButStillMovesItsTarget) {
    FollowPath* cow = MakeAnimal(true);
    std::vector<int> order;
    // 1000 frames are 20 s; at a turn speed of 0.5 radians per second that is 10 radians, about
    // 1.6 turns. Starting on the +x side, the cow passes the points at 0.25, 0.5, 0.75, 1.25 and
    // 1.5 turns, which gives the five changes expected below.
    for (int i = 0; i < 1000; ++i) {
        const int before = cow->currentWayPoint;
        Frames(1);
        const Vector3 p = cow->transform()->localPosition;
        // An assertion ends the test at the first bad frame, where an expectation could repeat the
        // same failure up to a thousand times.
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 4.f, 1e-3f) << "on its circle, never off to a waypoint";
        ASSERT_FLOAT_EQ(p.y, 0.f) << "on the ground";
        if (cow->currentWayPoint != before) order.push_back(cow->currentWayPoint);
    }
    // A turn and a half: each point passed moves the target on.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(cow->targetWayPoint.get(), cow->wayPointList[2].get());
}

// ------------------------------------------------------------------ on the farm

class FarmWorkersOnTheFarm : public testing::FarmTest {
protected:
    void Load() { gm = OpenFarm(); }
    // Passing true includes inactive workers, so hidden ones are found as well. An unknown field
    // gives an empty list.
    std::vector<FarmerAnimation*> WorkersOf(const std::string& field) const {
        GameObject* f = world.Find(field);
        return f ? f->GetComponentsInChildren<FarmerAnimation>(true) : std::vector<FarmerAnimation*>{};
    }
    bool AllShown(const std::string& field) const {
        const auto workers = WorkersOf(field);
        // A field without workers counts as not shown, so a wrong field name or missing workers
        // cannot pass for success.
        if (workers.empty()) return false;
        for (auto* w : workers)
            if (!w->gameObject()->activeInHierarchy()) return false;
        return true;
    }
    // True for a field without workers as well, which is why the test below also checks that
    // Field2 has some.
    bool NoneShown(const std::string& field) const {
        for (auto* w : WorkersOf(field))
            if (w->gameObject()->activeInHierarchy()) return false;
        return true;
    }
    GameManager* gm = nullptr;
};

TEST_F(FarmWorkersOnTheFarm, WorkersShowByTheFieldsStatusAndHideWhileATractorIsIn) {
    // The statuses are stored before the farm is loaded, so the fields open in them. Field2 and
    // Field7 are left as a fresh store has them.
    keys::CurrentStatus("Field1").Set("sprayed");
    keys::CurrentStatus("Field3").Set("canstartharvesting");
    Load();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(AllShown("Field1"));
    EXPECT_TRUE(AllShown("Field3"));
    EXPECT_TRUE(NoneShown("Field2")) << "fresh";
    EXPECT_TRUE(NoneShown("Field7")) << "soiled";
    EXPECT_FALSE(WorkersOf("Field2").empty());
    // The player is near Field1, outside it: far-off workers are culled.
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    // Kinematic, the tractor stays where the test puts it instead of being moved by physics.
    tractor->GetComponent<engine::Rigidbody>()->isKinematic = true;
    tractor->transform()->SetPosition({120, 0.2f, 660});

    // They work: within a few seconds they are at work at their stops, and the one pulling takes
    // the seedling waiting there into its hand.
    bool working = false, pulled = false;
    // The search lasts at most 30 s and ends as soon as both things have been seen. Each flag
    // stays true once set, so they may come from different workers and different frames.
    for (int i = 0; i < 1500 && !(working && pulled); ++i) {
        Frames(1);
        for (auto* w : WorkersOf("Field1")) {
            working = working || !w->NotDoingWork;
            pulled = pulled || (w->PropsRef && w->PropsRef->PlantToPull);
        }
    }
    EXPECT_TRUE(working);
    EXPECT_TRUE(pulled);

    // Only z changes, from 660 to 600, which takes the tractor from outside Field1 to inside it; a
    // few frames then let the field notice.
    tractor->transform()->SetPosition({120, 0.2f, 600});
    Frames(5);
    EXPECT_TRUE(NoneShown("Field1")) << "a tractor in the field";
    tractor->transform()->SetPosition({120, 0.2f, 660});
    Frames(5);
    EXPECT_TRUE(AllShown("Field1")) << "back once it has gone";
}

TEST(FarmWorkersData, EveryBadEntryIsNamedWithItsFile) {
    struct Case {
        const char* pointer;
        nlohmann::json value; // null: the entry is removed
        const char* message;
    };
    // Each case breaks one entry, addressed by a JSON pointer, and gives the full message
    // expected. The letGoAfter case works only while timeForWork in the data file is below 9.
    const Case cases[] = {
        {"/worker/speed", 0, "data/workers.json: worker.speed: expected a number above 0"},
        {"/worker/letGoAfter", 9, "data/workers.json: worker.letGoAfter: expected no later than timeForWork"},
        {"/fieldWorkers/0/work", "Dancing",
         "data/workers.json: fieldWorkers[0].work: expected PullPlant, PlantingPlant or Watering"},
        {"/fieldWorkers/1/waypoints", nlohmann::json::array({nlohmann::json::array({0, 0})}),
         "data/workers.json: fieldWorkers[1].waypoints: expected at least 2 points"},
        {"/animals/circlers/0/turnSpeed", 0, "data/workers.json: animals.circlers[0].turnSpeed: expected a turn other than 0"},
        {"/animals/pasture", nullptr, "data/workers.json: animals.pasture: missing"},
    };
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tf_workers_" + std::to_string(::getpid()) + ".json");
    for (const Case& c : cases) {
        // The file is parsed afresh for each case, so damage from one case does not carry over to
        // the next.
        std::ifstream in(std::string(TF_SOURCE_DIR) + "/data/workers.json");
        nlohmann::json data = nlohmann::json::parse(in);
        const nlohmann::json::json_pointer at(c.pointer);
        // Removal goes through the parent: for /animals/pasture the key "pasture" is erased from
        // "animals". Assigning null would leave the key in place with a null value, which is not
        // the same as a missing entry.
        if (c.value.is_null()) data[at.parent_pointer()].erase(at.back());
        else data[at] = c.value;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded.
        std::ofstream(file) << data.dump();
        // If loading throws nothing, this text stays and fails the comparison in a readable way.
        std::string error = "(no error)";
        try {
            // The name and the path are given separately, so the messages speak of
            // data/workers.json although the damaged copy is what gets read.
            LoadWorkersData(DataFile("data/workers.json", file.string()));
        } catch (const DataError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.message) << c.pointer;
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace farm
