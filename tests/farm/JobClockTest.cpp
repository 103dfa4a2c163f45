// The job clock on the real farm: ticks, freezing, time-out with the field laid out again, the won
// and failed panels, the double reward and the restart.
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/JobClock.h"
#include "farm/market/GameWon.h"
#include "farm/market/ShopsManager.h"
#include "platform/anim/Animator.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FakeMachine.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;
using testing::FakeMachine;

// A field as the manager sees it, recording how it was laid out again.
class FakeField final : public JobField {
public:
    std::string name = "TestField"; // none of the farm's own fields
    int laidOutWithCrops = 0, laidOutWithoutCrops = 0, cropCountResets = 0;
    void Forget() { laidOutWithCrops = laidOutWithoutCrops = cropCountResets = 0; }
    const std::string& FieldName() const override { return name; }
    // The conditional picks one of the two counters itself, not a copy of it, so the increment is
    // kept in the member.
    void FieldStatus(bool initializeCrops) override { ++(initializeCrops ? laidOutWithCrops : laidOutWithoutCrops); }
    void ResetCropCount() override { ++cropCountResets; }
};

// Puts a fake field and fake machines into the real farm scene, so that the manager, clock and
// panels under test are the game's own. StartJob and CompleteJob play the machine's part at either
// end of a job; between them a test only lets time pass.
class JobClockTest : public testing::FarmTest {
protected:
    JobClockTest() {
        // The scenes must be registered before one can be loaded by index, and the frames let its
        // objects start before they are looked up.
        RegisterFarmScenes(world);
        world.LoadScene(kFarmSceneIndex);
        Frames(2);
        gm = world.FindObjectOfType<GameManager>();
        // Offline: the advert flags stay as the game wrote them.
        world.services.network = engine::NetworkReachability::NotReachable;
        field = world.CreateGameObject("TestField")->AddComponent<FakeField>();
        gm->AllFields.push_back(field);
        // The job's number is also the index into `machines`, so machines[1] is the seeder and
        // machines[0] the plough.
        for (int j = 0; j <= 4; ++j) machines[j] = FakeMachine::On(gm->MachineOf(static_cast<JobToDo>(j)));
        won = gm->GameWinPanel->GetComponent<GameWon>();
        failed = gm->GameOverPanel->GetComponent<GameOverPanel>();
        won->Seeder = machines[1];
    }

    // The machine of `job` arrives at the test field with `seconds` on its clock, and the job is switched on.
    void StartJob(JobToDo job, int seconds, const std::string& status = "fresh") {
        // Status, seconds and job are handed over only through stored keys, so they are written
        // before the calls that depend on them.
        keys::CurrentStatus(field->name).Set(status);
        keys::TimeforJobOfField(field->name).Set(seconds);
        keys::JobToDo.Set(std::string(JobName(job)));
        gm->AssignJob();
        // Refused while another clock runs, so a test that starts several jobs must have ended the
        // last one by a win, a time-out or a restart. A failure here leaves only this helper, not
        // the calling test.
        ASSERT_TRUE(StartJobClock(*gm, field->name));
        gm->StartingJobToggle();
    }
    // What the machine does when its count passes 85 %.
    void CompleteJob(const std::string& newStatus) {
        // The won panel chooses its texts by the field's status, so the new status has to be
        // stored before GameWin opens the panel.
        keys::CurrentStatus(field->name).Set(newStatus);
        GameManager::StartJob = false;
        GameManager::CanStartJob = false;
        gm->GameWin();
    }
    std::string TimeText() const { return gm->TimeLeftText->text; }
    // The text sits inside the box, and it is the box, its parent, that is shown and hidden.
    bool TimeBoxShown() const { return gm->TimeLeftText->transform()->parent()->gameObject()->activeSelf(); }

    GameManager* gm = nullptr;
    FakeField* field = nullptr;
    FakeMachine* machines[5]{};
    GameWon* won = nullptr;
    GameOverPanel* failed = nullptr;
};

// ------------------------------------------------------------------ the clock

TEST_F(JobClockTest, AOneSecondClockShowsZeroThenFailsAndTheFieldKeepsItsStatus) {
    // Jobs are paired with the status their field has at the start. A null failText means that the
    // panel's text must stay empty.
    struct Case {
        JobToDo job;
        const char* status;
        bool withCrops; // laid out again with its crops anew, after forgetting the old count
        const char* failText;
    };
    const Case cases[] = {
        {JobToDo::plowing, "fresh", true, "THE FIELD NEEDED TO BE PLOWED AGAIN PROPERLY AND QUICKLY"},
        {JobToDo::seeding, "soiled", true, "THE FIELD NEEDED TO BE SEEDED AGAIN PROPERLY AND QUICKLY"},
        {JobToDo::spraying, "canstartspraying", false, nullptr},
        {JobToDo::spraying, "seeded", false, "THE FIELD NEEDED TO BE SPRAYED AGAIN PROPERLY AND QUICKLY"},
        {JobToDo::harvesting, "canstartharvesting", true,
         "THE FIELD NEEDED TO BE HARVESTED AGAIN PROPERLY AND QUICKLY"},
        {JobToDo::selling, "harvested", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(JobName(c.job)) + " on " + c.status);
        // Closed again so that the check below sees this case's time-out open it, not the last
        // one's.
        gm->GameOverPanel->SetActive(false);
        field->Forget();
        FakeMachine* machine = machines[static_cast<int>(c.job)];
        machine->cleared = 0;
        keys::LvlFailedAdCallDB.Set(0);

        StartJob(c.job, 1, c.status);
        // One second is taken off at the start, so the clock shows zero at once, yet the job fails
        // only when that second has passed: not at 0.9 s, but by 1.1 s.
        EXPECT_EQ(TimeText(), "0:0");
        Seconds(0.9);
        EXPECT_FALSE(gm->GameOverPanel->activeSelf());
        Seconds(0.2);
        EXPECT_EQ(keys::TimerStarts.Get(), 0);
        EXPECT_FALSE(GameManager::StartJob);
        EXPECT_EQ(keys::CurrentStatus(field->name).Get(), c.status);
        // Spraying works on a crop that is already standing, so its field is laid out without new
        // crops and keeps its count; the other jobs begin both anew.
        EXPECT_EQ(field->laidOutWithCrops, c.withCrops ? 1 : 0);
        EXPECT_EQ(field->laidOutWithoutCrops, c.withCrops ? 0 : 1);
        EXPECT_EQ(field->cropCountResets, c.withCrops ? 1 : 0);
        // Selling is the one job whose machine is not cleared by a time-out.
        EXPECT_EQ(machine->cleared, c.job == JobToDo::selling ? 0 : 1);
        EXPECT_EQ(gm->JobPerText->text, "0%");
        EXPECT_FALSE(TimeBoxShown());
        ASSERT_TRUE(gm->GameOverPanel->activeSelf());
        EXPECT_EQ(keys::LvlFailedAdCallDB.Get(), 1);
        const std::string text = failed->FieldStatus->text;
        if (c.failText)
            EXPECT_EQ(text, std::string("DON'T DESPAIR EVEN PROFESSIONAL FARMERS MAKE MISTAKES SOMETIMES.\n\n") +
                                c.failText);
        else
            EXPECT_EQ(text, "");
        Seconds(3); // the stopped clock stays stopped
        EXPECT_EQ(field->laidOutWithCrops + field->laidOutWithoutCrops, 1);
        // The failure froze the game, and a frozen clock would never run out in the next case.
        GameManager::FreezeGamePlay = false;
    }
}

TEST_F(JobClockTest, ClockCountsGameSecondsAndHoldsWhileFrozen) {
    StartJob(JobToDo::plowing, 125);
    // 125 less the first second is 124, two minutes and four seconds; the seconds are not padded
    // to two digits.
    EXPECT_EQ(TimeText(), "2:4");
    Seconds(5.5);
    // Five whole seconds have passed in 5.5, so 124 goes down to 119.
    EXPECT_EQ(GameManager::TimeLeft, 119);
    EXPECT_EQ(TimeText(), "1:59");
    GameManager::FreezeGamePlay = true; // a pop-up is up
    Seconds(10);
    EXPECT_EQ(GameManager::TimeLeft, 119);
    EXPECT_EQ(TimeText(), "1:59");
    GameManager::FreezeGamePlay = false;
    Seconds(2);
    EXPECT_EQ(GameManager::TimeLeft, 117);
    // A second way to hold the clock: here game time itself stands still, while the freeze above
    // holds the count with time running on.
    engine::Time::SetTimeScale(0.f); // paused
    Seconds(10);
    EXPECT_EQ(GameManager::TimeLeft, 117);
    engine::Time::SetTimeScale(1.f);
    // The refused call must also leave the running clock alone: one second later it stands at 116,
    // where a second clock would have taken it lower.
    EXPECT_FALSE(StartJobClock(*gm, field->name)) << "one clock at a time";
    Seconds(1);
    EXPECT_EQ(GameManager::TimeLeft, 116);
}

TEST_F(JobClockTest, RestartStopsTheClockAndTheFieldCanStartAgain) {
    StartJob(JobToDo::plowing, 30);
    Seconds(4.5);
    GameManager::FreezeGamePlay = true; // the pause screen
    gm->RestartTask();
    EXPECT_EQ(keys::TimerStarts.Get(), 0);
    EXPECT_FALSE(GameManager::FreezeGamePlay);
    EXPECT_FALSE(gm->plowingButton->activeSelf());
    EXPECT_EQ(gm->JobPerText->text, "");
    EXPECT_EQ(field->laidOutWithCrops, 1);
    EXPECT_EQ(machines[0]->cleared, 1);
    Seconds(40);
    EXPECT_FALSE(gm->GameOverPanel->activeSelf()) << "a restarted job never times out";
    // The start took 30 to 29 and four ticks in 4.5 s took it to 25; the 40 s after the restart
    // change nothing.
    EXPECT_EQ(GameManager::TimeLeft, 25);

    // The new clock begins from the field's full 30 s again, not from the 25 that were left.
    ASSERT_TRUE(StartJobClock(*gm, field->name));
    EXPECT_EQ(GameManager::TimeLeft, 29);
    EXPECT_EQ(keys::TimeforJob.Get(), 30);
}

// ------------------------------------------------------------------ winning

TEST_F(JobClockTest, AWonJobPaysItsRewardAndExperience) {
    // In order: silver coins for harvesting, silver coins for the trolley, and the experience paid
    // for a won job of either kind or any other.
    gm->Rewards = JobRewards{300, 40, 17};
    struct Case {
        JobToDo job;
        int silverCoins;
    };
    // The switch-on stores 99, 149 or 199; harvesting and the trolley pay their own, whatever
    // an earlier job left in "SCForTask".
    const Case cases[] = {{JobToDo::spraying, 199}, {JobToDo::harvesting, 300}, {JobToDo::plowing, 99},
                          {JobToDo::selling, 40},   {JobToDo::seeding, 149}};
    // Expected totals run on through the cases, as the coins are never reset: 199, 499, 598, 638
    // and 787, with experience growing by 17 a job to 85.
    int coins = 0, xp = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(JobName(c.job)));
        gm->GameWinPanel->SetActive(false);
        // Works a second time only because the win before it ended its clock; StartJobClock would
        // otherwise refuse.
        StartJob(c.job, 60);
        Seconds(2);
        CompleteJob("soiled");
        coins += c.silverCoins;
        xp += 17;
        // The balance, the lifetime total and the static copy must agree after a win, so a change
        // to how coins are paid has to keep the three in step.
        EXPECT_EQ(ShopsManager::TotalSC().Get(), coins);
        EXPECT_EQ(ShopsManager::LifetimeKey(Currency::SC).Get(), coins);
        EXPECT_EQ(ShopsManager::TotalSCCoinsAmount, coins);
        EXPECT_EQ(keys::TotalXP.Get(), xp);
        EXPECT_EQ(won->SCText->text, std::to_string(c.silverCoins));
        EXPECT_EQ(ShopsManager::TotalCash().Get(), 0);
        EXPECT_EQ(ShopsManager::TotalGC().Get(), 0);
    }
    EXPECT_TRUE(gm->GameWinPanel->activeSelf());
    EXPECT_EQ(keys::TimerStarts.Get(), 0);
    EXPECT_EQ(gm->JobPerText->text, "0%");
    EXPECT_FALSE(TimeBoxShown());
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    const int left = GameManager::TimeLeft;
    Seconds(3);
    EXPECT_EQ(GameManager::TimeLeft, left) << "the clock stops with the win";
    EXPECT_FALSE(gm->GameOverPanel->activeSelf());
}

TEST_F(JobClockTest, WonPanelSaysWhatWasDoneAndWhatComesNext) {
    struct Case {
        const char* status;
        const char* done; // null: left as the panel's showing left it
        const char* next;
    };
    const Case cases[] = {
        {"soiled", "CONGRATULATIONS YOU SUCCESSFULLY SOILED THE FIELD", "THE FIELD IS NOW READY TO BE SEEDED"},
        {"seeded", "CONGRATULATIONS YOU SUCCESSFULLY SEEDED THE FIELD", "THE FIELD IS NOW READY TO BE SPRAYED"},
        {"sprayed", "CONGRATULATIONS YOU SUCCESSFULLY SPRAYED THE FIELD",
         "THE FIELD WILL BE READY TO BE HARVESTED ONCE CROP GROWS FULLY"},
        {"canstartharvesting", "CONGRATULATIONS YOU SUCCESSFULLY SPRAYED THE FIELD",
         "THE FIELD WILL BE READY TO BE HARVESTED ONCE CROP GROWS FULLY"},
        {"harvested", "CONGRATULATIONS YOU SUCCESSFULLY HARVESTED THE FIELD", "YOU COMPLETED ALL JOBS ON THIS FIELD"},
        {"barren", "CONGRATULATIONS YOU SUCCESSFULLY CLEARED THE FIELD", "YOU COMPLETED ALL JOBS ON THIS FIELD"},
        {"canstartspraying", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        gm->GameWinPanel->SetActive(false);
        // A marker that shows whether the panel wrote this text at all: for "canstartspraying" it
        // is still there afterwards, while the other text ends up empty.
        won->NextJobStatus->text = "BEFORE";
        keys::CropInSeeder.Set("corn");
        machines[1]->filled = 0;
        // The job is plowing in each case, so the differing texts can come only from the status
        // stored at completion.
        StartJob(JobToDo::plowing, 60);
        CompleteJob(c.status);
        EXPECT_EQ(won->FieldStatus->text, c.done ? c.done : "");
        EXPECT_EQ(won->NextJobStatus->text, c.next ? c.next : "BEFORE");
        const bool seeded = std::string(c.status) == "seeded";
        // A field that has just been seeded uses up the chosen crop and has the seeder filled;
        // with another status both are left alone.
        EXPECT_EQ(keys::CropInSeeder.Get(), seeded ? "" : "corn");
        EXPECT_EQ(machines[1]->filled, seeded ? 1 : 0);
    }
}

TEST_F(JobClockTest, WonAndFailedPanelsExcludeEachOther) {
    StartJob(JobToDo::plowing, 1);
    Seconds(1.1);
    ASSERT_TRUE(gm->GameOverPanel->activeSelf());
    // Cleared so that a refused win which still asked for its advert would show up below.
    keys::LvlCompleteAdCallDB.Set(0);
    // The win arrives while the failed panel is up, so it neither opens its own panel nor pays
    // coins or experience.
    CompleteJob("soiled");
    EXPECT_FALSE(gm->GameWinPanel->activeSelf());
    EXPECT_EQ(ShopsManager::TotalSC().Get(), 0);
    EXPECT_EQ(keys::TotalXP.Get(), 0);
    EXPECT_EQ(keys::LvlCompleteAdCallDB.Get(), 0);

    gm->GameOverPanel->SetActive(false);
    // Now the other way round: the won panel is already up when the failure arrives.
    gm->GameWinPanel->SetActive(true);
    GameManager::FreezeGamePlay = false;
    keys::LvlFailedAdCallDB.Set(0);
    gm->GameFailed();
    EXPECT_TRUE(GameManager::FreezeGamePlay) << "muted all the same";
    EXPECT_FALSE(gm->GameOverPanel->activeSelf());
    EXPECT_EQ(keys::LvlFailedAdCallDB.Get(), 0);
}

TEST_F(JobClockTest, AJobFieldThatIsNoFieldPaysNothingButThePanelsOpen) {
    StartJob(JobToDo::plowing, 60);
    // Changed after the job has started, so the clock begins normally and only the completion
    // meets a name that no field has.
    keys::CurrentJobField.Set("Field99");
    CompleteJob("soiled");
    EXPECT_TRUE(gm->GameWinPanel->activeSelf());
    EXPECT_EQ(ShopsManager::TotalSC().Get(), 0);
    EXPECT_EQ(keys::TotalXP.Get(), 0);
}

TEST_F(JobClockTest, WatchingTheDoubleRewardAdvertPaysOnceMore) {
    StartJob(JobToDo::seeding, 60);
    CompleteJob("seeded");
    ASSERT_EQ(ShopsManager::TotalSC().Get(), 149);
    GameObject* button = won->DoubleReward.get();
    ASSERT_TRUE(button->activeSelf());

    EXPECT_EQ(keys::LvlCompleteAdCallDB.Get(), 1);
    keys::LvlCompleteAdCallDB.Set(0); // that advert was shown
    // The fixture keeps the game offline; the double reward needs its advert to play, so the
    // network comes back before the press.
    world.services.network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    ASSERT_TRUE(button->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(keys::Rescue.Get(), 0);
    EXPECT_EQ(keys::RewardAdCallDB.Get(), 1);
    Seconds(5.2); // the advert runs to its end
    EXPECT_EQ(keys::RewardWacthed.Get(), 1);
    // The first 149 for seeding plus the same amount once more.
    EXPECT_EQ(ShopsManager::TotalSC().Get(), 298);
    EXPECT_EQ(ShopsManager::LifetimeKey(Currency::SC).Get(), 298);
    EXPECT_EQ(won->SCText->text, "298");
    EXPECT_FALSE(button->activeSelf());
    // The reward can be doubled once per won job, so a second callback must leave the coins at
    // 298.
    won->RewardCompleted(); // a repeated callback
    EXPECT_EQ(ShopsManager::TotalSC().Get(), 298);

    // The next won job offers the advert again.
    world.services.network = engine::NetworkReachability::NotReachable;
    gm->GameWinPanel->SetActive(false);
    StartJob(JobToDo::plowing, 60, "soiled");
    // The stored status says seeded, but the pay goes by the job that was switched on, so this win
    // brings the 99 of plowing.
    CompleteJob("seeded");
    EXPECT_TRUE(button->activeSelf());
    won->RewardCompleted();
    // The new win pays 99 and its own doubling another 99, which makes 496; the doubling adds this
    // job's reward, not the total of 298.
    EXPECT_EQ(ShopsManager::TotalSC().Get(), 298 + 99 + 99);
}

TEST_F(JobClockTest, PanelsShowTheChosenAvatar) {
    struct Case {
        int avatarId;
        bool shown;
    };
    ASSERT_GE(won->Avatars.size(), 2u);
    // Avatar numbers start at 1, so number 2 is Avatars[1] and the list's size is still a valid
    // number; one more is the first past the end.
    const int past = static_cast<int>(won->Avatars.size()) + 1;
    for (const Case c : {Case{2, true}, Case{0, false}, Case{past, false}}) {
        SCOPED_TRACE(c.avatarId);
        gm->GameWinPanel->SetActive(false);
        gm->GameOverPanel->SetActive(false);
        // Emptied first, so a picture left from the case before cannot pass for one chosen now.
        won->ProfileAvatar->sprite = nullptr;
        failed->ProfileAvatar->sprite = nullptr;
        keys::AvatarID.Set(c.avatarId);
        // The picture is chosen when a panel is shown, which is why both were hidden and the
        // number stored before this.
        gm->GameWinPanel->SetActive(true);
        gm->GameOverPanel->SetActive(true);
        EXPECT_EQ(won->ProfileAvatar->sprite, c.shown ? won->Avatars[1] : nullptr);
        EXPECT_EQ(failed->ProfileAvatar->sprite, c.shown ? failed->Avatars[1] : nullptr);
    }
}

} // namespace
} // namespace farm
