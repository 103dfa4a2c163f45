/*
 * Plays the farm's manager through start-up, jobs, braking, pausing, leaving and rewarded adverts,
 * and checks what reaches the store, the panels and the vehicles. Most tests load the real farm
 * scene and press its buttons by name, while the braking tests build a tiny scene around one body.
 * Stored keys, the manager's static fields and the time scale are shared by the test and the game,
 * so a key meant for start-up has to be written before the farm is loaded. Time moves only when a
 * test steps the world, and the waits are chosen to end just before or just after a timer runs
 * out.
 */
#include "farm/gameplay/GameManager.h"

#include <cmath>

#include "farm/gameplay/Layouts.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FakeMachine.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using testing::FakeMachine;
using testing::FarmTest;

// The real farm scene, loaded as the game loads it.
class GameManagerTest : public FarmTest {
protected:
    // Keys that start-up reads must be set before this call. Both steps have to run before the
    // manager is used, and they add 0.04 s to the game time a test counts.
    GameManager* LoadFarm() {
        RegisterFarmScenes(world);
        world.LoadScene(kFarmSceneIndex);
        world.Step(0.02f); // built and created
        world.Step(0.02f); // started
        gm = world.FindObjectOfType<GameManager>();
        return gm;
    }
    // A missing object is recorded as a failure but does not stop the test; the result is then
    // false, as it is for an object without a button. Callers wrap the call in ASSERT_TRUE so that
    // they do not go on after a press that did nothing.
    bool Press(const std::string& name) {
        GameObject* go = world.Find(name);
        EXPECT_NE(go, nullptr) << name;
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        return button && button->Press();
    }
    engine::Rigidbody* TractorBody() const { return gm->ChosenTractor()->GetComponent<engine::Rigidbody>(); }
    GameManager* gm = nullptr;
};

// ------------------------------------------------------------------ farm start

TEST_F(GameManagerTest, FarmStartAppliesTheSavedSettings) {
    struct Case {
        int sounds, graphics, harvesterBought;
        bool soundsShown;
        int quality;
        bool switchShown;
    };
    // Only a stored 1 mutes the sounds, so 2 still leaves them on. Graphics levels 0 to 2 are
    // taken as they are, while 5 and -1 fall back to 0. The switching button needs exactly 1 as
    // well: 2 does not show it.
    const Case cases[] = {
        {0, 0, 0, true, 0, false},  // an empty store reads like this
        {1, 1, 1, false, 1, true},  {2, 2, 0, true, 2, false},
        {0, 5, 2, true, 0, false},  {0, -1, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Sounds " + std::to_string(c.sounds) + " Graphics " + std::to_string(c.graphics));
        testing::ResetProcess();
        keys::Sounds.Set(c.sounds);
        keys::Graphics.Set(c.graphics);
        keys::MachineBought("harvesting").Set(c.harvesterBought);
        // Stands for a job clock left running by an earlier session, which start-up has to clear.
        keys::TimerStarts.Set(1);
        // The quality and the frame rate start at values that start-up should replace. Rows
        // expecting quality 0 or 1 would fail if it were left alone.
        world.services.qualityLevel = 2;
        world.time.targetFrameRate = -1;
        LoadFarm();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->Sounds->activeSelf(), c.soundsShown);
        EXPECT_EQ(world.services.qualityLevel, c.quality);
        EXPECT_EQ(gm->SwitchingButton->activeSelf(), c.switchShown);
        EXPECT_EQ(keys::TimerStarts.Get(), 0);
        EXPECT_EQ(world.time.targetFrameRate, 60);
        EXPECT_FALSE(GameManager::StartJob);
        EXPECT_FALSE(GameManager::CanStartJob);
    }
}

TEST_F(GameManagerTest, ProgressCountsAfterTenSecondsOfGameTimeOnly) {
    LoadFarm();
    world.services.advertsAvailable = false;
    // The unpaused waits add up to 9.8 s, just under the ten seconds, and the 0.3 s further down
    // takes them over. If the 30 paused seconds counted, the first check would already find
    // progress.
    Seconds(4);
    engine::Time::SetTimeScale(0.f);
    Seconds(30); // a paused game does not count
    engine::Time::SetTimeScale(1.f);
    Seconds(5.8);
    EXPECT_EQ(keys::SomeProgressMaded.Get(), 0);
    Seconds(0.3);
    EXPECT_EQ(keys::SomeProgressMaded.Get(), 1);
}

TEST_F(GameManagerTest, LeavingBeforeTenSecondsLeavesNoProgress) {
    LoadFarm();
    Seconds(5);
    world.LoadScene(kMenuSceneIndex);
    // Far more than ten seconds pass in all, so a delayed call that outlived the farm scene would
    // have stored the progress by now.
    Seconds(20);
    EXPECT_EQ(world.activeScene().buildIndex, kMenuSceneIndex);
    EXPECT_EQ(keys::SomeProgressMaded.Get(), 0);
}

TEST_F(GameManagerTest, FirstStartStoresTheTractorsPlaceAndDrivesIt) {
    keys::VehicleId.Set(3);
    LoadFarm();
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_EQ(tractor, gm->Vehicles[3].get());
    EXPECT_TRUE(tractor->gameObject()->activeSelf());
    // Every parked tractor but the chosen one has to be switched off, so that only one can be
    // driven.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gm->Vehicles[i]->gameObject()->activeSelf(), i == 3) << i;
    EXPECT_EQ(gm->Player.get(), tractor->gameObject());
    EXPECT_EQ(GameManager::selectedVehicleID, 3);
    EXPECT_FLOAT_EQ(keys::LastPos.Get(), 1.f);
    // Saved where the designers parked it, before it first settled on its wheels.
    const engine::Vector3 parked = LoadFarmLayout().tractors[3].position;
    // The comparison is exact. Even a slight drop onto the wheels before saving would make it
    // fail.
    EXPECT_EQ((engine::Vector3{keys::LastXPos.Get(), keys::LastYPos.Get(), keys::LastZPos.Get()}), parked);
}

TEST_F(GameManagerTest, AStoredTractorNumberOutsideTheListStartsWithoutCrashing) {
    keys::VehicleId.Set(9);
    LoadFarm();
    ASSERT_NE(gm, nullptr);
    // The place is saved every 30 seconds, so 31 seconds take the cycle through one round with no
    // tractor chosen.
    Seconds(31); // the position cycle runs
    gm->DetachMachine();
    // LastPos turns 1 once a place has been stored. Here it stays 0, as there is no tractor whose
    // place could be saved.
    EXPECT_FLOAT_EQ(keys::LastPos.Get(), 0.f);
}

// ------------------------------------------------------------------ jobs

TEST_F(GameManagerTest, AssignJobReadsTheStoredJobAndIgnoresUnknownNames) {
    LoadFarm();
    // Set to something other than the default first, so the change to plowing can be seen.
    GameManager::Job = JobToDo::selling;
    gm->AssignJob(); // absent: "plowing"
    EXPECT_EQ(GameManager::Job, JobToDo::plowing);
    keys::JobToDo.Set("spraying");
    gm->AssignJob();
    EXPECT_EQ(GameManager::Job, JobToDo::spraying);
    // Names must match exactly, capitals included. An unknown name leaves the current job as it
    // was, unlike an absent key, which gives plowing.
    for (const char* unknown : {"Spraying", "", "ploughing"}) {
        keys::JobToDo.Set(unknown);
        gm->AssignJob();
        EXPECT_EQ(GameManager::Job, JobToDo::spraying) << unknown;
    }
}

TEST_F(GameManagerTest, JobButtonsShowTheirStateExceptTheTrolleys) {
    LoadFarm();
    auto picture = [](GameObject* b) { return b->GetComponent<engine::Image>()->sprite; };
    // The same button is enabled twice, so its picture must be chosen again on each call from
    // StartJob and not only when it first appears.
    for (bool on : {false, true}) {
        GameManager::StartJob = on;
        gm->EnableButton(JobToDo::seeding);
        EXPECT_TRUE(gm->seedingButton->activeSelf());
        EXPECT_EQ(picture(gm->seedingButton), on ? gm->JobOnBtn : gm->JobOffBtn);
    }
    // The picture is cleared so that any sprite EnableButton gave the trolley's button would show
    // up in the check below.
    gm->trolleyButton->GetComponent<engine::Image>()->sprite = nullptr;
    gm->EnableButton(JobToDo::selling);
    EXPECT_TRUE(gm->trolleyButton->activeSelf());
    EXPECT_EQ(picture(gm->trolleyButton), nullptr);
    gm->DisableButton(JobToDo::seeding);
    gm->DisableButton(JobToDo::selling);
    EXPECT_FALSE(gm->seedingButton->activeSelf());
    EXPECT_FALSE(gm->trolleyButton->activeSelf());
}

TEST_F(GameManagerTest, JobToggleOnOffOnPerJob) {
    LoadFarm();
    world.services.advertsAvailable = false;
    FakeMachine* machines[5];
    // The index is cast straight to a job, here and when the machines are looked up in the loop.
    // This relies on the five jobs having the values 0 to 4.
    for (int j = 0; j <= 4; ++j) machines[j] = FakeMachine::On(gm->MachineOf(static_cast<JobToDo>(j)));

    struct Case {
        JobToDo job;
        int silverCoins;   // "SCForTask" after switching on; 5 = left as it was
        float effectAfter; // 0: no effects
        bool track;        // a track is laid after 0.75 s
    };
    // The three jobs done with hitched tools set a reward of 99, 149 or 199. Harvesting and
    // selling leave the stored 5 alone. Only ploughing and seeding lay a track, and selling alone
    // has no effects.
    const Case cases[] = {{JobToDo::plowing, 99, 1.f, true},
                          {JobToDo::seeding, 149, 1.f, true},
                          {JobToDo::spraying, 199, 2.5f, false},
                          {JobToDo::harvesting, 5, 2.5f, false},
                          {JobToDo::selling, 5, 0.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(JobName(c.job)));
        FakeMachine* m = machines[static_cast<int>(c.job)];
        GameObject* machine = gm->MachineOf(c.job);
        GameObject* button = gm->JobButtonOf(c.job);
        // Both lambdas read the scene at each call, so they give the state after the latest
        // toggle.
        auto on = [&] { return machine->GetComponent<engine::Animator>()->GetBool("On"); };
        auto picture = [&] { return button->GetComponent<engine::Image>()->sprite; };
        GameManager::Job = c.job;
        keys::SCForTask.Set(5);
        keys::TimeforJob.Set(120);

        gm->StartingJobToggle();
        EXPECT_TRUE(GameManager::StartJob);
        EXPECT_EQ(keys::SCForTask.Get(), c.silverCoins);
        EXPECT_TRUE(on());
        EXPECT_EQ(picture(), gm->JobOnBtn);
        EXPECT_EQ(keys::TimerStarts.Get(), 1);
        // The clock ticks once at the moment the job starts: 120 becomes 119, shown as 1:59.
        EXPECT_EQ(GameManager::TimeLeft, 119);
        EXPECT_EQ(gm->TimeLeftText->text, "1:59");
        EXPECT_TRUE(gm->JobPerText->transform()->parent()->gameObject()->activeSelf());
        EXPECT_TRUE(gm->TimeLeftText->transform()->parent()->gameObject()->activeSelf());
        if (c.effectAfter > 0) {
            // The effects are checked 0.1 s before and 0.1 s after their delay, which catches both
            // an early and a late start.
            Seconds(c.effectAfter - 0.1);
            EXPECT_FALSE(m->effects->activeSelf());
            Seconds(0.2);
            EXPECT_TRUE(m->effects->activeSelf());
        }
        // Brings every row to about 3 seconds since switching on, well past the 0.75 s after which
        // a track is laid.
        Seconds(3 - c.effectAfter);
        EXPECT_EQ(m->trailsStarted, c.track ? 1 : 0);
        EXPECT_FLOAT_EQ(m->trailOffset, c.track ? -0.35f : 0.f);
        EXPECT_EQ(m->effects->activeSelf(), c.effectAfter > 0);

        gm->StartingJobToggle(); // off: the clock keeps running
        EXPECT_FALSE(GameManager::StartJob);
        EXPECT_FALSE(on());
        EXPECT_EQ(picture(), gm->JobOffBtn);
        EXPECT_FALSE(m->effects->activeSelf());
        const int left = GameManager::TimeLeft;
        // The track is hidden by hand here, so the next switch-on has something to bring back.
        if (m->trail) m->trail->SetActive(false);
        Seconds(2);
        EXPECT_EQ(GameManager::TimeLeft, left - 2);

        gm->StartingJobToggle(); // on again, without a new clock
        // Switching on again takes no second off at once, as the first start did. The time left
        // still only reflects the two seconds waited.
        EXPECT_EQ(GameManager::TimeLeft, left - 2);
        EXPECT_EQ(picture(), gm->JobOnBtn);
        Seconds(3);
        EXPECT_EQ(GameManager::TimeLeft, left - 5);
        EXPECT_EQ(m->trailsStarted, c.track ? 1 : 0) << "the hidden track is shown again, not laid anew";
        EXPECT_EQ(m->trail && m->trail->activeSelf(), c.track);

        gm->StartingJobToggle();
        // Ends this job's clock. The wait after it lets the tick that is still due pass while the
        // timer is off, so it cannot run into the next row's clock.
        keys::TimerStarts.Set(0);
        Seconds(1.1);
    }
}

TEST_F(GameManagerTest, AJobStartedRightAfterARestartRunsOneClock) {
    LoadFarm();
    world.services.advertsAvailable = false;
    keys::TimeforJob.Set(100);
    gm->StartingJobToggle();
    Seconds(0.5);
    // The restart falls half a second into a tick. That old tick must not live on beside the new
    // job's clock.
    gm->RestartTask(); // the tick still waits
    gm->StartingJobToggle();
    EXPECT_EQ(GameManager::TimeLeft, 99);
    // Ten ticks take 99 to 89. A second clock running alongside would have brought it to about 79.
    Seconds(10.2);
    EXPECT_EQ(GameManager::TimeLeft, 89);
}

TEST_F(GameManagerTest, AOneSecondJobShowsZeroThenFails) {
    LoadFarm();
    world.services.network = engine::NetworkReachability::NotReachable; // keep the advert flags
    keys::TimeforJob.Set(1);
    FakeMachine* plough = FakeMachine::On(gm->plow);
    gm->StartingJobToggle();
    // The first tick comes at once and takes the single second, so zero is on screen while the job
    // still runs. The next tick, a second later, fails it.
    EXPECT_EQ(gm->TimeLeftText->text, "0:0");
    Seconds(1.05);
    EXPECT_EQ(keys::TimerStarts.Get(), 0);
    EXPECT_FALSE(GameManager::StartJob);
    EXPECT_EQ(plough->cleared, 1);
    EXPECT_TRUE(gm->GameOverPanel->activeSelf());
    EXPECT_EQ(keys::LvlFailedAdCallDB.Get(), 1);
    EXPECT_FALSE(gm->TimeLeftText->transform()->parent()->gameObject()->activeSelf());
}

// ------------------------------------------------------------------ braking

// A small scene: the manager, the driven vehicle's body and the two job panels. The body is simulated
// in the physics world, away from gravity and drag so only the routine changes its speed.
class BrakeTest : public FarmTest {
protected:
    // Both panels start hidden because either one being up is a reason to brake. The driven
    // vehicle is handed to the manager directly, with no tractor list behind it.
    BrakeTest() {
        world.Build([&] {
            gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
            GameObject* player = world.CreateGameObject("Tractor");
            body = player->AddComponent<engine::Rigidbody>();
            body->mass = 2500;
            body->useGravity = false;
            gm->Player = player;
            gm->GameWinPanel = world.CreateGameObject("GameWinPanel");
            gm->GameOverPanel = world.CreateGameObject("GameOverPanel");
            gm->GameWinPanel->SetActive(false);
            gm->GameOverPanel->SetActive(false);
        });
    }
    // The length of the velocity, so its direction does not matter: {3, 0, 4} has speed 5.
    float Speed() const { return body->velocity.magnitude(); }
    GameManager* gm = nullptr;
    engine::Rigidbody* body = nullptr;
};

TEST_F(BrakeTest, BrakesOnlyWhileAPanelIsUpOrPlayIsFrozen) {
    struct Case {
        bool frozen, won, failed;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, true}}) {
        SCOPED_TRACE(std::to_string(c.frozen) + std::to_string(c.won) + std::to_string(c.failed));
        GameManager::FreezeGamePlay = c.frozen;
        gm->GameWinPanel->SetActive(c.won);
        gm->GameOverPanel->SetActive(c.failed);
        // The speed is given before the routine starts, since a routine that finds the vehicle
        // standing ends at once.
        body->velocity = {0, 0, 5};
        gm->StartCoroutine(gm->DecreaseSpeed());
        Seconds(0.25); // three 0.8 steps: at once, after 0.1 s and after 0.2 s
        const bool brakes = c.frozen || c.won || c.failed;
        // Three steps leave 5 x 0.512 = 2.56. With no reason to brake the speed stays 5.
        EXPECT_NEAR(Speed(), brakes ? 5 * std::pow(0.8f, 3) : 5, 1e-4);
        GameManager::FreezeGamePlay = false;
        gm->GameWinPanel->SetActive(false);
        gm->GameOverPanel->SetActive(false);
        // Longer than the 0.1 s between two steps, so the routine wakes, finds no reason to brake
        // and ends. Otherwise it would brake in the next row as well, next to the new one.
        Seconds(0.2); // the routine sees nothing to brake for and ends
    }
}

TEST_F(BrakeTest, AVehicleThatStandsIsLeftAlone) {
    GameManager::FreezeGamePlay = true;
    gm->StartCoroutine(gm->DecreaseSpeed());
    // One step gives the routine its chance to look at the standing body before the body is set
    // moving.
    world.Step(0.02f);
    body->velocity = {0, 0, 5}; // the routine has already ended
    Seconds(4);
    EXPECT_FLOAT_EQ(Speed(), 5);
    EXPECT_FALSE(body->isKinematic);
}

TEST_F(BrakeTest, StopsThenHoldsTheBodyKinematicForASecond) {
    GameManager::FreezeGamePlay = true;
    body->velocity = {3, 0, 4}; // 5 m/s: eighteen steps bring it below 0.1
    gm->StartCoroutine(gm->DecreaseSpeed());
    double stopped = 0;
    float last = Speed();
    // The loop ends on the first frame at rest, leaving in last the speed from the frame before.
    // The limit of 5 seconds keeps a body that never stops from hanging the test.
    while (Speed() > 0 && stopped < 5) {
        last = Speed();
        world.Step(0.02f);
        stopped += 0.02;
    }
    // Seventeen steps give 5 x 0.8^17, about 0.113, still above the limit. The eighteenth gives
    // about 0.090, and the step after it sets the speed to zero.
    EXPECT_NEAR(last, 5 * std::pow(0.8f, 18), 1e-3) << "set to zero once below 0.1";
    // The first step is taken at once, so the eighteenth falls at 1.7 s and the stop at 1.8 s.
    EXPECT_NEAR(stopped, 1.8, 0.4);
    EXPECT_FALSE(body->isKinematic);
    // The hold begins 2 seconds after the stop and lasts one second. The checks fall at about 1.9,
    // 2.1 and 3.1 seconds, one on each side of its start and one past its end.
    Seconds(1.9);
    EXPECT_FALSE(body->isKinematic);
    Seconds(0.2);
    EXPECT_TRUE(body->isKinematic);
    Seconds(1);
    EXPECT_FALSE(body->isKinematic);
    body->velocity = {0, 0, 5}; // done: it brakes no more
    Seconds(1);
    EXPECT_FLOAT_EQ(Speed(), 5);
}

TEST_F(BrakeTest, UnfreezingPlayEndsTheBraking) {
    GameManager::FreezeGamePlay = true;
    body->velocity = {0, 0, 5};
    gm->StartCoroutine(gm->DecreaseSpeed());
    Seconds(0.15);
    GameManager::FreezeGamePlay = false;
    // Read after unfreezing and before any further step. Two steps have run by then, so it is
    // about 3.2, and it must stay there.
    const float left = Speed();
    Seconds(3.5);
    EXPECT_FLOAT_EQ(Speed(), left);
    EXPECT_FALSE(body->isKinematic);
}

TEST_F(BrakeTest, NoDrivenVehicleNoBraking) {
    // Nothing is driven, so the routine has no body to slow down and must end by itself.
    gm->Player = nullptr;
    GameManager::FreezeGamePlay = true;
    gm->StartCoroutine(gm->DecreaseSpeed());
    Seconds(1);
    // Getting this far is the whole test, as there is no speed to compare.
    SUCCEED();
}

// ------------------------------------------------------------------ pause, panels, home

TEST_F(GameManagerTest, PauseStopsGameTimeWithItsDelayedCallsAndRoutines) {
    LoadFarm();
    world.services.advertsAvailable = false;
    auto* engineSound = gm->Player->GetComponent<engine::AudioSource>();
    engineSound->Play();
    TractorBody()->velocity = {0, 0, 5};
    ASSERT_TRUE(Press("SeedRatesButton")); // freezes play and starts braking
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    EXPECT_FALSE(engineSound->isPlaying());
    EXPECT_TRUE(world.Find("SeedsPanel"));
    // The first braking step is taken during the press itself: 5 x 0.8 = 4. Pause is pressed
    // before the world moves on, so no second step slips in.
    EXPECT_NEAR(TractorBody()->velocity.z, 4, 1e-4);

    ASSERT_TRUE(Press("PauseButton"));
    GameObject* pausePanel = world.Find("PausePanel");
    ASSERT_NE(pausePanel, nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_EQ(keys::PauseAdCallDB.Get(), 1);
    EXPECT_TRUE(pausePanel->GetComponent<engine::AudioSource>()->isPlaying());
    Seconds(20);
    EXPECT_NEAR(TractorBody()->velocity.z, 4, 1e-4) << "braking waits on game time";
    EXPECT_EQ(keys::SomeProgressMaded.Get(), 0) << "delayed calls wait on game time";

    ASSERT_TRUE(Press("ResumeButton"));
    EXPECT_FALSE(pausePanel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(GameManager::FreezeGamePlay);
    // Delayed calls carry on where they stopped. These ten seconds and the two loading frames are
    // enough for the progress call, which the 20 paused seconds did not bring any closer.
    Seconds(10);
    EXPECT_EQ(keys::SomeProgressMaded.Get(), 1);
}

TEST_F(GameManagerTest, PanelSoundsAndVehicleSoundsOnlyWithSoundsOn) {
    // A stored 1 means that the sounds are off.
    keys::Sounds.Set(1);
    LoadFarm();
    world.services.advertsAvailable = false;
    auto* engineSound = gm->Player->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(Press("PauseButton"));
    EXPECT_FALSE(world.Find("PausePanel")->GetComponent<engine::AudioSource>()->isPlaying());
    ASSERT_TRUE(Press("ResumeButton"));
    // Resuming must not start the engine's sound either when the sounds are off.
    EXPECT_FALSE(engineSound->isPlaying());
}

TEST_F(GameManagerTest, HomeLoadsTheMenuInTheBackgroundWithAProgressBar) {
    LoadFarm();
    world.services.advertsAvailable = false;
    ASSERT_TRUE(Press("PauseButton"));
    world.Step(0.02f);
    ASSERT_TRUE(Press("PauseHomeButton"));
    world.Step(0.02f);
    ASSERT_TRUE(Press("PauseHomeButton")); // a second press while loading
    // The pause had set the time scale to 0. Going home has to give it back, or the menu would
    // start with time standing still.
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(gm->LoadingImage->activeSelf());
    // The slider goes away with the farm scene. The loop tests this reference on each round and so
    // stops reading once the slider has gone.
    engine::Ref<engine::Slider> bar = gm->LoadingSlider.get();
    std::vector<float> seen;
    for (int frame = 0; frame < 30 && bar; ++frame) {
        seen.push_back(bar->value());
        world.Step(0.02f);
    }
    EXPECT_EQ(world.activeScene().buildIndex, kMenuSceneIndex);
    // At least three readings are needed for the rising order below to mean anything.
    ASSERT_GE(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    // The last reading before the farm closes must be past the middle, which rules out a bar that
    // hardly moves while the menu loads.
    EXPECT_GT(seen.back(), 0.5f);
    EXPECT_LE(seen.back(), 1.f);
}

TEST_F(GameManagerTest, ClosingAPanelGivesBackPlayAndTime) {
    LoadFarm();
    // Frozen play and stopped time are set by hand, as an open panel may leave them. Closing has
    // to undo both and not merely hide the panel.
    GameManager::FreezeGamePlay = true;
    engine::Time::SetTimeScale(0.f);
    gm->FieldPopUpStatus->SetActive(true);
    ASSERT_TRUE(Press("ClosePopUpButton"));
    EXPECT_FALSE(gm->FieldPopUpStatus->activeSelf());
    EXPECT_FALSE(GameManager::FreezeGamePlay);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(GameManagerTest, NextJobGivesBackTheControlsSoundAndTime) {
    LoadFarm();
    // Everything the button has to restore is first put into the opposite state, so a value it
    // left alone fails its check.
    gm->TractorControls->SetActive(false);
    engine::AudioListener::volume = 0;
    engine::Time::SetTimeScale(0.f);
    gm->GameWinPanel->SetActive(true);
    GameManager::FreezeGamePlay = true; // as the won job left it
    ASSERT_TRUE(Press("WinNextJobButton"));
    EXPECT_FALSE(GameManager::FreezeGamePlay);
    EXPECT_TRUE(gm->TractorControls->activeSelf());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(gm->GameWinPanel->activeSelf());
}

TEST_F(GameManagerTest, DetachDropsTheMachineBehindTheTractor) {
    LoadFarm();
    FakeMachine* plough = FakeMachine::On(gm->plow);
    // The plough is made a child of the tractor and its tag is hidden, as for a hitched machine,
    // so detaching has both to deal with.
    gm->plow->transform()->SetParent(gm->ChosenTractor()->transform());
    plough->tag->SetActive(false);
    gm->DetachButton->SetActive(true);
    ASSERT_TRUE(Press("DetachButton"));
    EXPECT_FALSE(gm->DetachButton->activeSelf());
    EXPECT_EQ(plough->detached, 1);
    EXPECT_TRUE(plough->tag->activeSelf());
    // The tractor's place is saved 2 s later.
    gm->ChosenTractor()->transform()->SetPosition({100, 1, 100});
    // The tractor was moved after the press, so the new x can only come from the delayed save. At
    // 1.9 s it is not stored yet; at 2.1 s it is.
    Seconds(1.9);
    EXPECT_GT(std::fabs(keys::LastXPos.Get() - 100.f), 1.f);
    Seconds(0.2);
    EXPECT_NEAR(keys::LastXPos.Get(), 100.f, 0.05f);
}

TEST_F(GameManagerTest, SavingThePlaceRestartsItsCycleInsteadOfAddingOne) {
    LoadFarm();
    auto* tractor = gm->ChosenTractor()->transform();
    Seconds(10);
    gm->SyncPlayerLastPos();
    Seconds(10);
    gm->SyncPlayerLastPos();
    tractor->SetPosition({123, 1, 45});
    // The last call starts a fresh 30-second round. Had the earlier rounds kept running, they
    // would have saved 10 and 20 seconds into this wait, and x would already be near 123.
    Seconds(29); // no other cycle saves in between
    EXPECT_GT(std::fabs(keys::LastXPos.Get() - 123.f), 1.f);
    Seconds(1.1);
    EXPECT_NEAR(keys::LastXPos.Get(), 123.f, 0.05f);
}

// ------------------------------------------------------------------ rewarded adverts in the farm

TEST_F(GameManagerTest, WatchedFreeCoinsAdvertPaysTheFarm) {
    LoadFarm();
    ASSERT_TRUE(Press("FreeCoinsButton"));
    // Rescue holds which reward the advert is to pay: 3 for free coins here, and 1 for the current
    // rescue in the test further down.
    EXPECT_EQ(keys::Rescue.Get(), 3);
    EXPECT_EQ(keys::RewardAdCallDB.Get(), 1);
    // The reward comes only after the advert has run, so the wait covers its length.
    Seconds(5.2);
    EXPECT_EQ(keys::RewardWacthed.Get(), 1);
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 250);
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalCashKey).Get(), 250);
    EXPECT_FALSE(gm->FreeCoinsButton->activeSelf());
}

TEST_F(GameManagerTest, FreeCoinsNearTheLimitStopAtItInsteadOfWrapping) {
    LoadFarm();
    // Only 100 below the largest int, so adding 250 would overflow. The balance must stop at
    // INT_MAX, and the lifetime total, already there, must not move.
    ShopKeys::TotalCash().Set(INT_MAX - 100);
    keys::Lifetime(ShopKeys::TotalCashKey).Set(INT_MAX);
    gm->GiveFreeCoins();
    EXPECT_EQ(ShopKeys::TotalCash().Get(), INT_MAX);
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalCashKey).Get(), INT_MAX);
}

TEST_F(GameManagerTest, WatchedRescueAdvertPutsTheTractorBackOnTheRoad) {
    LoadFarm();
    auto* tractor = gm->ChosenTractor();
    // The low top speed, the place in the air and the raised CanStartJob are all values the rescue
    // has to replace.
    tractor->maxSpeed = 5;
    tractor->transform()->SetPosition({10, 5, 10});
    GameManager::CanStartJob = true;
    ASSERT_TRUE(Press("RescueButton"));
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    ASSERT_TRUE(Press("RescueCurrentButton"));
    EXPECT_EQ(keys::Rescue.Get(), 1);
    Seconds(5.2);
    // Put down on the road, where it settles on its wheels.
    const engine::Vector3 p = tractor->transform()->position();
    EXPECT_NEAR(p.x, 380, 0.05);
    EXPECT_NEAR(p.z, 450, 0.05);
    // The height gets a wide margin because the tractor is still settling on its wheels. Its place
    // on the road is checked to within 5 cm.
    EXPECT_NEAR(p.y, 0.5, 0.6);
    EXPECT_NEAR(tractor->transform()->eulerAngles().y, 180, 0.5);
    EXPECT_FLOAT_EQ(tractor->maxSpeed, 15);
    EXPECT_FALSE(GameManager::CanStartJob);
}

TEST_F(GameManagerTest, OfflineRewardRequestOpensTheFarmsPopUp) {
    LoadFarm();
    world.services.network = engine::NetworkReachability::NotReachable;
    // The win panel is opened so that its double-reward button can be pressed.
    gm->GameWinPanel->SetActive(true);
    ASSERT_TRUE(Press("DoubleRewardButton"));
    // Offline, no reward is noted down, so no later advert can pay for this press.
    EXPECT_EQ(keys::Rescue.Get(), 0);
    world.Step(0.02f);
    ASSERT_TRUE(gm->NoInternetPanel->activeSelf());
    auto* title = layout::PopUpTextsOf(gm->NoInternetPanel.get())->transform()->Find("title")->gameObject()->GetComponent<engine::Text>();
    EXPECT_EQ(title->text, "No Internet Connection");
}

} // namespace
} // namespace farm
