// The race's own parts on small fixtures: the computer racer's steering from its five rays, laps
// and places counted through real waypoint triggers, and the finish paying by place.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/RacingKeys.h"
#include "racing/race/Mako_AIHelper.h"
#include "racing/race/Mako_ContentSize.h"
#include "racing/race/Mako_DisableObjectAfter.h"
#include "racing/race/Mako_SceneManager.h"
#include "racing/race/Mako_Waypoint.h"
#include "racing/race/RaceTags.h"
#include "scenes/RacingData.h"

namespace racing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Fixture for the race tests. Manager() builds a race manager with its gates, Box() adds cars,
// walls and obstacles, and the tests then write the manager's fields directly and move time on by
// stepping the world. Tests that race must call Manager() before they touch `manager`.
class RaceTest : public ::testing::Test {
protected:
    // Built before the constructor body runs and destroyed after the destructor body, so both
    // ResetProcessState calls happen while this world exists.
    engine::World world;
    // Null until Manager() runs. It points at a component that lives in `world`.
    Mako_SceneManager* manager = nullptr;

    RaceTest() {
        engine::ResetProcessState();
        engine::Debug::SetQuiet(true);
    }
    ~RaceTest() override {
        engine::Debug::SetQuiet(false);
        engine::ResetProcessState();
    }
    // A race manager with `racers` entries (no cars spawned), and `waypoints` trigger gates 20 m
    // apart along +z as its children.
    void Manager(int racers, int waypoints = 0) {
        world.BeginBuild();
        GameObject* go = world.CreateGameObject("Race Scene Manager");
        manager = go->AddComponent<Mako_SceneManager>();
        // Gate numbers start at 1 but the list starts at 0: gate n stands at z = 20n and is
        // Waypoints[n - 1].
        for (int i = 1; i <= waypoints; ++i) {
            GameObject* wp = world.CreateGameObject("Waypoint " + std::to_string(i));
            wp->tag = racing::tags::Waypoint;
            wp->transform()->SetParent(go->transform(), false);
            wp->transform()->SetPosition({0, 0, 20.f * static_cast<float>(i)});
            auto* box = wp->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            // The gate is 20 m wide and only 2 m deep, so a car placed halfway to the next gate
            // touches neither.
            box->size = {20, 6, 2};
            wp->AddComponent<Mako_Waypoint>()->waypointNumber = i;
            manager->Waypoints.push_back(wp->transform());
        }
        world.EndBuild();
        manager->racers = racers;
        // The index into racerInfo is the racer's number, and the two sorting lists are given the
        // same length to match.
        manager->racerInfo.assign(static_cast<size_t>(racers), RacerInfo{});
        manager->toSort.assign(static_cast<size_t>(racers), 0);
        manager->toSort2.assign(static_cast<size_t>(racers), 0.f);
        manager->TotalWaypoints = waypoints;
        // Each racer starts out aiming at the first gate. The check keeps a manager without gates
        // from indexing an empty list.
        for (auto& r : manager->racerInfo)
            if (waypoints > 0) r.currentWaypoint = manager->Waypoints[0];
    }
    // Makes a solid box centred on `at`. With `body` it also gets a rigidbody, with gravity off so
    // that it keeps its height without a floor. The object belongs to the world. Callers that need
    // it in physics queries step the world afterwards.
    GameObject* Box(const std::string& name, Vector3 at, Vector3 size, const std::string& tag, bool body = false) {
        world.BeginBuild();
        GameObject* go = world.CreateGameObject(name);
        go->tag = tag;
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = size;
        if (body) {
            auto* rb = go->AddComponent<engine::Rigidbody>();
            rb->useGravity = false;
        }
        world.EndBuild();
        return go;
    }
};

// ------------------------------------------------------------------ the helper's steering

struct SteerCase {
    const char* what;
    const char* ahead;  // tag of what is straight ahead ("" nothing)
    bool leftWall, rightWall;
    // Goes into the manager's countUp. While it is false the helper must not steer.
    bool clockRuns;
    int nextWP;
    float turn; // degrees of yaw after one 0.1 s step at 30 degrees per second
};

// Each case runs on a fresh fixture object, so no walls or cars are left over from the case
// before.
class HelperSteering : public RaceTest, public ::testing::WithParamInterface<SteerCase> {};

// Places the car at the origin facing +z with the case's obstacles round it, runs the helper for
// one 0.1 s step by hand, and compares the yaw once a physics step has carried the turn out.
TEST_P(HelperSteering, TurnsAwayFromCarsAheadOnlyWhereTheWayIsClear) {
    const SteerCase& c = GetParam();
    Manager(2);
    manager->countUp = c.clockRuns;
    manager->racerInfo[1].nextWP = c.nextWP;
    // The car's own box reaches over the rays' origin: its own body must not count.
    GameObject* car = Box("Rico", {0, 0.6f, 0}, {1.8f, 2.5f, 4.2f}, "Opponent", true);
    // Contacts and forces do not turn a kinematic body, so the yaw measured below comes from the
    // helper alone.
    car->GetComponent<engine::Rigidbody>()->isKinematic = true;
    world.BeginBuild();
    auto* helper = car->AddComponent<Mako_AIHelper>();
    helper->SetEnabled(false); // stepped by hand below
    world.EndBuild();
    helper->opponentNumber = 1;
    helper->rotationSpeed = 30;
    // Far longer than the single 0.1 s step, so the reset of a stalled car cannot move it during a
    // case.
    helper->resetAfter = 100;
    // Long enough for the obstacle, whose near face is at z = 8. The side walls have their inner
    // faces 2.75 m from the car's middle, within the side length of 4.
    helper->forwardHitLength = 12;
    helper->sideHitLength = 4;
    helper->leftAngleDegree = -25;
    helper->rightAngleDegree = 25;
    // The car carries this tag itself. An obstacle tagged Barrier does not match it, which is why
    // a wall ahead alone causes no turn.
    helper->avoidTagName = "Opponent";
    if (*c.ahead) Box("ahead", {0, 1, 9}, {2, 2, 2}, c.ahead, std::string(c.ahead) == "Opponent");
    if (c.leftWall) Box("left wall", {-3, 1, 0}, {0.5f, 2, 10}, racing::tags::Barrier);
    if (c.rightWall) Box("right wall", {3, 1, 0}, {0.5f, 2, 10}, racing::tags::Barrier);
    world.Step(0.02f); // the colliders in the physics world
    helper->sceneManager = manager;
    const float before = car->transform()->eulerAngles().y;
    helper->Step(0.1f);
    helper->SetEnabled(true);
    world.Step(0.02f); // the turn goes through the next physics step
    float yaw = car->transform()->eulerAngles().y - before;
    // Brings the difference into -180 to 180. A left turn of 3 degrees from 0 may read as 357, and
    // 357 - 360 gives the expected -3.
    if (yaw > 180) yaw -= 360;
    if (yaw < -180) yaw += 360;
    EXPECT_NEAR(yaw, c.turn, 0.05f) << c.what << " forward " << helper->forwardHit << helper->forwardOtherHit << " left "
                                    << helper->leftHit << helper->leftOtherHit << helper->leftSide << helper->leftOtherSide
                                    << " right " << helper->rightHit << helper->rightOtherHit << helper->rightSide
                                    << helper->rightOtherSide;
}

// A turn is 30 degrees per second × 0.1 s = 3 degrees, negative to the left. The tests are named
// case0 to case6 by position, so inserting a row renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelperSteering,
    ::testing::Values(SteerCase{"a car ahead, both sides clear: left wins", "Opponent", false, false, true, 1, -3},
                      SteerCase{"a car ahead, a wall on the left: right", "Opponent", true, false, true, 1, 3},
                      SteerCase{"a car ahead, walls on both sides: hold", "Opponent", true, true, true, 1, 0},
                      SteerCase{"a wall ahead alone: no turn", "Barrier", false, false, true, 1, 0},
                      SteerCase{"before the start: no turn", "Opponent", false, false, false, 1, 0},
                      SteerCase{"right after a lap (nextWP 0): no turn", "Opponent", false, false, true, 0, 0},
                      SteerCase{"nothing ahead: no turn", "", false, false, true, 1, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// First checks that a gate in front of the ray leaves the hit flags alone, then that the stall
// timer restarts on progress and, once it runs out, puts the car at its route target without
// speed.
TEST_F(RaceTest, AWaypointHitKeepsTheFlagsAndAStalledCarGoesBackOnItsRouteStandingStill) {
    Manager(2);
    manager->countUp = true;
    manager->racerInfo[1].nextWP = 1;
    GameObject* car = Box("Rico", {0, 0.6f, 0}, {1.8f, 1, 4.2f}, "Opponent", true);
    world.BeginBuild();
    auto* route = car->AddComponent<engine::RouteFollower>();
    route->route = {{0, 0, 0}, {0, 0, 100}, {50, 0, 100}, {50, 0, 0}};
    auto* helper = car->AddComponent<Mako_AIHelper>();
    world.EndBuild();
    helper->resetAfter = 2;
    helper->avoidTagName = "Opponent";
    helper->opponentNumber = 1;
    // Ties racer 1 to its helper, so that ChangeTarget(1, ...) can restart this helper's timer.
    manager->racerInfo[1].aIHelper = helper;
    world.Step(0.02f);
    GameObject* other = Box("Mara", {0, 1, 8}, {2, 2, 2}, "Opponent", true);
    world.Step(0.02f);
    helper->sceneManager = manager;
    helper->Step(0.01f);
    EXPECT_TRUE(helper->forwardHit);
    // A waypoint gate between the car and the other: the flags stay as they were.
    Box("gate", {0, 1, 4}, {20, 6, 1}, racing::tags::Waypoint)->GetComponent<engine::BoxCollider>()->isTrigger = true;
    // With the other car gone, forwardHit can stay true only because hitting the gate left it
    // unchanged, not because the car was found again.
    other->SetActive(false);
    world.Step(0.02f);
    helper->Step(0.01f);
    EXPECT_TRUE(helper->forwardHit);

    // Progress resets the timer; no progress for resetAfter moves the car to its target, still.
    helper->timer = 0;
    auto* body = car->GetComponent<engine::Rigidbody>();
    // A speed to lose: without it the zero velocity checked after the reset would prove nothing.
    body->velocity = {5, 0, 0};
    // 19 × 0.1 = 1.9 s, just under resetAfter. The world is not stepped here, so only these calls
    // advance the timer.
    for (int i = 0; i < 19; ++i) helper->Step(0.1f);
    EXPECT_EQ(helper->resets, 0);
    manager->ChangeTarget(1, 2); // waypoint 2 reached: the timer starts again
    EXPECT_EQ(helper->timer, 0.f);
    const Vector3 target = route->targetPosition;
    // Counted from zero again, 2.1 s passes the limit of 2 once. The extra step beyond 20 leaves
    // room for rounding. Had the timer not restarted at 1.9 s, the reset would come within the
    // first steps.
    for (int i = 0; i < 21; ++i) helper->Step(0.1f);
    EXPECT_EQ(helper->resets, 1);
    EXPECT_EQ(body->velocity.sqrMagnitude(), 0.f);
    // The route points lie at y = 0 while the car's centre rides at 0.6, so that height is added
    // before comparing.
    EXPECT_LT(Vector3::Distance(body->position(), target + Vector3{0, 0.6f, 0}), 0.5f);
}

// ------------------------------------------------------------------ laps through the triggers

TEST_F(RaceTest, LapsCountThroughTheWaypointTriggersInOrderOnly) {
    RaceData& rd = RaceData::Shared();
    rd.raceLaps = {2};
    rd.raceNames = {"Test"};
    rd.numberOfRaces = 1;
    manager = nullptr;
    Manager(2, 4);
    manager->raceData = &rd;
    manager->racerInfo[0].racerName = "Player";
    manager->racerInfo[1].racerName = "Player"; // named like the player: both are reported
    GameObject* car = Box("Player", {0, 0.6f, -20}, {1.8f, 1, 4}, "Opponent", true);
    // Goes through each gate beside the car, at x = -5, so the triggers also meet a body that is
    // no racer.
    GameObject* rock = Box("Rock", {-5, 0.6f, -20}, {1, 1, 1}, "Untagged", true);
    // Both entries hold the same car, so a single drive through the gates has to advance both.
    manager->racerInfo[0].racer = car;
    manager->racerInfo[1].racer = car;
    world.Step(0.02f);
    // Puts car and rock inside gate w, steps, then moves them 10 m on and steps again. There the 4
    // m long car is clear of this gate and the next, so the next pass is a new entry into a
    // trigger.
    auto pass = [&](int w) {
        for (GameObject* go : {car, rock}) {
            go->GetComponent<engine::Rigidbody>()->SetPosition({go == rock ? -5.f : 0.f, 0.6f, 20.f * static_cast<float>(w)});
        }
        world.Step(0.02f);
        world.Step(0.02f);
        for (GameObject* go : {car, rock}) go->GetComponent<engine::Rigidbody>()->SetPosition({go == rock ? -5.f : 0.f, 0.6f, 20.f * static_cast<float>(w) + 10});
        world.Step(0.02f);
    };
    pass(1);
    pass(3); // out of order: ignored
    EXPECT_EQ(manager->racerInfo[0].nextWP, 1);
    pass(2);
    pass(3);
    pass(4);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // The fourth gate closes the lap: nextWP wraps to 0, the lap goes from 1 to 2 and the
        // target is the first gate again.
        EXPECT_EQ(manager->racerInfo[static_cast<size_t>(k)].nextWP, 0);
        EXPECT_EQ(manager->racerInfo[static_cast<size_t>(k)].lap, 2);
        EXPECT_EQ(manager->racerInfo[static_cast<size_t>(k)].positionScore, 108.f);
        EXPECT_EQ(manager->racerInfo[static_cast<size_t>(k)].currentWaypoint.get(), manager->Waypoints[0].get());
    }
    // raceLaps is 2, so the last gate of this second round finishes the race for both entries.
    for (int w = 1; w <= 4; ++w) pass(w);
    EXPECT_TRUE(manager->racerInfo[0].finishedRace);
    EXPECT_TRUE(manager->racerInfo[1].finishedRace);
    const int standing = manager->racerInfo[0].finalStanding;
    for (int w = 1; w <= 4; ++w) pass(w); // driving on after the finish finishes nothing again
    EXPECT_EQ(manager->racerInfo[0].lap, 2);
    EXPECT_EQ(manager->racerInfo[0].finalStanding, standing);
}

// The entries have equal progress, so distance to the gate at z = 20 decides. The expected scores
// fit -(distance / 500)²: 600 m gives -1.44 and 100 m gives -0.04, and the higher one ranks first.
// The farther car has index 0, so plain list order would fail.
TEST_F(RaceTest, TheNearerRacerRanksFirstOnEqualScores) {
    Manager(2, 1);
    GameObject* far = Box("far", {0, 0, 20 + 600}, {1, 1, 1}, "Opponent");
    GameObject* near = Box("near", {0, 0, 20 + 100}, {1, 1, 1}, "Opponent");
    manager->racerInfo[0].racer = far;
    manager->racerInfo[1].racer = near;
    manager->CalculateRacerPositions();
    EXPECT_NEAR(manager->racerInfo[0].distanceScore, -1.44f, 1e-3f);
    EXPECT_NEAR(manager->racerInfo[1].distanceScore, -0.04f, 1e-3f);
    EXPECT_EQ(manager->racerInfo[0].position, 2);
    EXPECT_EQ(manager->racerInfo[1].position, 1);
}

// ------------------------------------------------------------------ the finish

struct FinishCase {
    int place;
    float finish, storedBest; // storedBest < 0: none stored
    bool autoUnlock;
    // `race` counts from 0, so the last race offered is races - 1.
    int race, races;
    int paid;           // currency gained
    // The lower of `finish` and `storedBest`, or `finish` when none was stored.
    float bestAfter;
    // True means both that the next race's lock is opened and that the stored race number moves on
    // to it.
    bool unlocksNext;
};

class FinishTable : public RaceTest, public ::testing::WithParamInterface<FinishCase> {};

// Stores the prizes and any earlier best time, then finishes a race of one lap and one gate with
// the place and time set by hand, and checks what was stored.
TEST_P(FinishTable, PaysByPlaceKeepsTheFasterTimeAndUnlocksTheNextRace) {
    const FinishCase& c = GetParam();
    RaceData& rd = RaceData::Shared();
    rd.numberOfRaces = c.races;
    rd.raceNames = {"A", "B", "C", "D", "E"}; // more names than races
    rd.raceLaps.assign(5, 1);
    keys::Currency.Set(1000);
    keys::RaceNumber.Set(c.race);
    keys::RaceReward1.Set(300);
    keys::RaceReward2.Set(200);
    keys::RaceReward3.Set(100);
    keys::AutoUnlockNextRace.Set(c.autoUnlock ? "TRUE" : "FALSE");
    // For a negative value the key is left unwritten, which is the case of a first finish.
    if (c.storedBest >= 0) keys::BestTime(c.race).Set(c.storedBest);
    Manager(1, 1);
    manager->raceData = &rd;
    manager->raceNumber = c.race;
    manager->GetPlayerData();
    // No cars are spawned to be ranked, so the place is written directly, before the finish that
    // pays for it.
    manager->racerInfo[0].position = c.place;
    manager->countUp = true;
    manager->gameTime = c.finish;
    // With one gate and one lap, reaching waypoint 1 ends the race at once.
    manager->ChangeTarget(0, 1);
    ASSERT_TRUE(manager->playerFinished());
    EXPECT_EQ(keys::Currency.Get(), 1000 + c.paid);
    EXPECT_FLOAT_EQ(keys::BestTime(c.race).Get(), c.bestAfter);
    // For race 3 this is "E", which has a name but lies beyond the 4 races offered, so its lock
    // must stay shut.
    const std::string next = c.race + 1 < 5 ? rd.raceNames[static_cast<size_t>(c.race + 1)] : "none";
    EXPECT_EQ(keys::RaceLock(next).Get() == keys::kUnlocked, c.unlocksNext);
    EXPECT_EQ(keys::RaceNumber.Get(), c.unlocksNext ? c.race + 1 : c.race);
    // The race clock stops at the player's finish while the others drive on.
    GameObject* clock = world.CreateGameObject("timerText");
    manager->managerReference.timerText = clock->AddComponent<engine::Text>();
    manager->gameStarted = true;
    // Takes gameTime well past c.finish, so a clock that kept running would show a different text.
    for (int i = 0; i < 25; ++i) world.Step(0.1f);
    EXPECT_EQ(manager->managerReference.timerText->text, Mako_SceneManager::FormatTime(c.finish));
    EXPECT_NE(Mako_SceneManager::FormatTime(manager->gameTime), manager->managerReference.timerText->text)
        << "the race's own time runs on";
}

// Time and place are judged separately. Second place in 75.5 s against a stored 70 is paid 200 and
// unlocks the next race but keeps 70, while fourth place earns and unlocks nothing yet still
// improves 80 to 75.5.
INSTANTIATE_TEST_SUITE_P(Cases, FinishTable,
                         ::testing::Values(FinishCase{1, 75.5f, -1, true, 0, 4, 300, 75.5f, true},
                                           FinishCase{3, 75.5f, 80, true, 1, 4, 100, 75.5f, true},
                                           FinishCase{2, 75.5f, 70, true, 0, 4, 200, 70, true},
                                           FinishCase{4, 75.5f, 80, true, 0, 4, 0, 75.5f, false},
                                           FinishCase{1, 75.5f, -1, false, 0, 4, 300, 75.5f, false},
                                           // the last race the garage offers, though more names follow
                                           FinishCase{1, 75.5f, -1, true, 3, 4, 300, 75.5f, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace racing

namespace racing {
namespace {

// The element's x is set from the screen width, 0.06 × 1280 = 76.8, with y and z untouched. The
// notice is checked shortly before and shortly after its 2 s wait.
TEST_F(RaceTest, ANudgedElementAndANoticeThatHidesItself) {
    world.services.screen.width = 1280;
    world.BeginBuild();
    GameObject* element = world.CreateGameObject("element");
    element->transform()->localPosition = {5, 7, 9};
    element->AddComponent<Mako_ContentSize>();
    GameObject* notice = world.CreateGameObject("notice");
    notice->AddComponent<Mako_DisableObjectAfter>()->waitTime = 2;
    world.EndBuild();
    world.Step(0.02f);
    EXPECT_NEAR(element->transform()->localPosition.value().x, 76.8f, 1e-4f);
    EXPECT_EQ(element->transform()->localPosition.value().y, 7.f);
    EXPECT_EQ(element->transform()->localPosition.value().z, 9.f);
    // With the step above this makes 1.92 s, still under the wait of 2. The next 0.2 s takes it
    // past.
    world.StepSeconds(1.9, 0.02f);
    EXPECT_TRUE(notice->activeSelf());
    world.StepSeconds(0.2, 0.02f);
    EXPECT_FALSE(notice->activeSelf());
    // Shown again: hidden again waitTime later.
    notice->SetActive(true);
    // A wait still counted from the first showing would have run out already, so being visible
    // here shows that it started afresh.
    world.StepSeconds(1.9, 0.02f);
    EXPECT_TRUE(notice->activeSelf());
    world.StepSeconds(0.2, 0.02f);
    EXPECT_FALSE(notice->activeSelf());
}

} // namespace
} // namespace racing

namespace racing {
namespace {

// The next race pays its own prizes, not the ones the race just run left stored.
TEST_F(RaceTest, NextRaceWritesTheNextRacesOwnRewards) {
    // The prizes are worked out from these records, so they must be filled before the button is
    // pressed.
    FillRacingRecords(ReadRacingData());
    // These three differ from the prizes expected below, so a value left unwritten would be
    // noticed.
    keys::RaceReward1.Set(480);
    keys::RaceReward2.Set(280);
    keys::RaceReward3.Set(120);
    keys::RaceLaps(1).Set(2);
    // Only one racer here, so the 4 in the expected prizes does not come from the manager's own
    // racer count.
    Manager(1, 1);
    manager->raceData = &RaceData::Shared();
    manager->raceNumber = 0;
    manager->LoadNextLevelButton();
    // Desert Dash: 90, 50, 25 per lap and racer × 2 laps × 4 racers.
    EXPECT_EQ(keys::RaceReward1.Get(), 720);
    EXPECT_EQ(keys::RaceReward2.Get(), 400);
    EXPECT_EQ(keys::RaceReward3.Get(), 200);
    EXPECT_EQ(keys::RaceNumber.Get(), 1);
    // From the last race there is no next one: nothing is written.
    manager->raceNumber = RaceData::Shared().numberOfRaces - 1;
    // A known value to compare with: finding 3 here and 720 for the first prize afterwards shows
    // that the second press changed neither.
    keys::RaceNumber.Set(3);
    manager->LoadNextLevelButton();
    EXPECT_EQ(keys::RaceNumber.Get(), 3);
    EXPECT_EQ(keys::RaceReward1.Get(), 720);
}

} // namespace
} // namespace racing
