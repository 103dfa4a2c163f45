// The first start's intro and hints, and the pause screen, on the real farm scene.
#include <gtest/gtest.h>

#include "farm/gameplay/JobClock.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/ShopKeys.h"
#include "farm/gameplay/PauseScript.h"
#include "farm/gameplay/TutorialScript.h"
#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/MachineJob.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/TouchControls.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::GameObject;

// Opens the farm scene in a test world and reads the tutorial and the pause screen through visible
// state: active panels, label texts, stored keys and the time scale. TutorialTest loads the scene
// and finds its TutorialScript; PauseTest extends it, storing a TutorialID first so that the intro
// stays away, and then finds the PauseScript on its hidden panel. Keys that the scene reads at its
// start have to be stored before LoadFarm, and tests that load it twice call ResetProcess before
// each pass. Time is moved on with Seconds or world.Step, so the checks sit just before and just
// after the moment something should happen.
const std::string kHint1 = "Please drive tractor to plougher to attach\nplougher on back of tractor";
const std::string kHint2 = "Go to any fresh field to start ploughing! Fields from 1 to 6 are fresh fields! You can set "
                           "destination by opening map and setting marker to field you want to plough!";

class TutorialTest : public testing::FarmTest {
protected:
    // Called by the tests themselves instead of a SetUp, so that they can store keys before the
    // scene opens. It returns void because the ASSERT macros need that.
    void LoadFarm() {
        gm = OpenFarm();
        tutorial = world.FindObjectOfType<TutorialScript>();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(tutorial, nullptr);
    }
    // The text as it stands now: while a hint is being typed this is just its beginning.
    std::string Hint() const { return tutorial->uiText->GetComponent<engine::Text>()->text; }
    bool PanelShown() const { return tutorial->TutorialPanel->activeSelf(); }
    bool IntroShown() const { return tutorial->AnimationCam->activeSelf(); }
    // Attaches straight through the tractor's AttachZone, without driving to the machine. The
    // machine must carry a MachineJob, as the pointer is dereferenced.
    void Hitch(GameObject* machine) {
        auto* zone = gm->ChosenTractor()->transform()->Find("AttachZone")->gameObject()->GetComponent<AttachMachine>();
        ASSERT_TRUE(zone->Attach(*machine->GetComponent<MachineJob>()));
    }
    GameManager* gm = nullptr;
    TutorialScript* tutorial = nullptr;
};

// ------------------------------------------------------------------ tutorial

TEST_F(TutorialTest, TheFirstStartFliesTheIntroWhileTheTractorStandsThenTypesTheFirstHint) {
    LoadFarm();
    // The ID is already 1 when the scene has opened, before the intro has run or the hint has been
    // shown.
    EXPECT_EQ(keys::TutorialID.Get(), 1);
    EXPECT_TRUE(IntroShown());
    EXPECT_TRUE(tutorial->AnimationCam->GetComponent<engine::AudioSource>()->isPlaying()) << "its music";
    // Camera and listener of the vehicle are both off while the intro camera has the picture and
    // the sound.
    EXPECT_FALSE(tutorial->VehicleCam->GetComponent<engine::Camera>()->enabled());
    EXPECT_FALSE(tutorial->VehicleCam->GetComponent<engine::AudioListener>()->enabled());
    EXPECT_FALSE(gm->TractorControls->activeSelf());
    EXPECT_FALSE(PanelShown());

    // The keyboard held down through the intro does not drive the tractor.
    const engine::Vector3 start = gm->ChosenTractor()->transform()->position();
    engine::Input::SetAxis("Vertical", 1);
    // 14.8 s and then 0.4 s more put the checks on either side of the intro's end at about 15 s.
    Seconds(14.8);
    // The 0.3 allowance tolerates a slight shift of the standing tractor; 14.8 s of driving would
    // go well past it.
    EXPECT_LT(engine::Vector3::Distance(gm->ChosenTractor()->transform()->position(), start), 0.3f);
    // Released before the intro ends, or the tractor would drive off once its controls are back.
    engine::Input::ClearAxis("Vertical");
    EXPECT_TRUE(IntroShown());

    Seconds(0.4);
    EXPECT_FALSE(IntroShown());
    EXPECT_TRUE(tutorial->VehicleCam->GetComponent<engine::Camera>()->enabled());
    EXPECT_TRUE(tutorial->VehicleCam->GetComponent<engine::AudioListener>()->enabled());
    EXPECT_TRUE(gm->TractorControls->activeSelf());
    EXPECT_TRUE(gm->ChosenTractor()->enabled());
    EXPECT_TRUE(PanelShown());
    // The timer key holds the seconds this hint stays up, matched by the closing time checked
    // below.
    EXPECT_EQ(keys::TutorialTimer.Get(), 9);
    // At 15.2 s the typing has just begun, so the text must be a non-empty, shorter beginning of
    // the hint.
    const std::string typed = Hint();
    EXPECT_FALSE(typed.empty());
    EXPECT_LT(typed.size(), kHint1.size()) << "typed out one character at a time";
    EXPECT_EQ(kHint1.compare(0, typed.size(), typed), 0);
    EXPECT_EQ(tutorial->uiText->GetComponent<engine::Text>()->fontSize, 55);
    Seconds(5);
    EXPECT_EQ(Hint(), kHint1);
    // The clock now reads 15.2 + 5 + 3.7 = 23.9 s, just short of 15 + 9 = 24 s; the next 0.2 s
    // cross it.
    Seconds(3.7);
    EXPECT_TRUE(PanelShown());
    Seconds(0.2);
    EXPECT_FALSE(PanelShown()) << "shown for 9 s";
}

TEST_F(TutorialTest, OnlyThePloughBringsTheSecondHint) {
    // Seeding is the counter-example: hitching it must leave the ID at 1 and the panel closed.
    for (JobToDo job : {JobToDo::seeding, JobToDo::plowing}) {
        SCOPED_TRACE(std::string(JobName(job)));
        testing::ResetProcess();
        // Stored between the reset and the load, so that the scene opens with the seeding machine
        // already bought.
        keys::MachineBought("seeding").Set(1);
        LoadFarm();
        // The first hint closes at about 24 s, so at 30 s a panel that shows can only come from
        // the hitch.
        Seconds(30); // the intro and the first hint are over
        ASSERT_FALSE(PanelShown());
        Hitch(gm->MachineOf(job));
        const bool plough = job == JobToDo::plowing;
        // Checked without a step in between: the hitch itself moves the ID and opens the panel.
        EXPECT_EQ(keys::TutorialID.Get(), plough ? 2 : 1);
        EXPECT_EQ(PanelShown(), plough);
        if (!plough) continue;
        EXPECT_EQ(keys::TutorialTimer.Get(), 20);
        Seconds(8);
        EXPECT_EQ(Hint(), kHint2);
        EXPECT_EQ(tutorial->uiText->GetComponent<engine::Text>()->fontSize, 45);
        // 8 + 11.9 = 19.9 s after the hitch, just inside the 20 s; the next 0.2 s pass it.
        Seconds(11.9);
        EXPECT_TRUE(PanelShown());
        Seconds(0.2);
        EXPECT_FALSE(PanelShown()) << "shown for 20 s";
    }
}

TEST_F(TutorialTest, TheSecondHintReplacesTheFirstStillTyping) {
    LoadFarm();
    Seconds(15.5); // the first hint is typing
    ASSERT_TRUE(PanelShown());
    ASSERT_TRUE(tutorial->typing());
    Hitch(gm->plow.get());
    // 15.5 + 9 = 24.5 s, past the 24 s at which the first hint would have closed. A close left
    // pending from it would shut the second hint early.
    Seconds(9); // the first hint's close would have come by now
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Hint(), kHint2) << "no characters of the first hint mixed in";
    // 9 + 11.2 = 20.2 s after the hitch, so the second hint has had its own full 20 s.
    Seconds(11.2);
    EXPECT_FALSE(PanelShown());
}

TEST_F(TutorialTest, ThePloughHitchedDuringTheIntroEndsIt) {
    LoadFarm();
    Seconds(3);
    Hitch(gm->plow.get());
    // The hitch ends the intro within the call, 12 s early, and hands the tractor back.
    EXPECT_FALSE(IntroShown());
    EXPECT_TRUE(gm->ChosenTractor()->enabled());
    // 18 s after the start the intro's normal end at 15 s has gone by, while the second hint is
    // still within its 20 s.
    Seconds(15);
    EXPECT_EQ(Hint(), kHint2) << "the intro's end does not bring the first hint back";
}

TEST_F(TutorialTest, ClosingThePanelWhileItTypesDropsTheRestAndTheTick) {
    LoadFarm();
    Seconds(15.6);
    ASSERT_TRUE(tutorial->typing());
    tutorial->DisablePanel();
    const std::string typed = Hint();
    // The stop is looked for after one frame, not straight after DisablePanel.
    world.Step(0.02f);
    EXPECT_FALSE(tutorial->typing());
    EXPECT_FALSE(tutorial->tick_sound_source->isPlaying());
    // Five more seconds would add characters if the typing were still going on behind the closed
    // panel.
    Seconds(5);
    EXPECT_EQ(Hint(), typed);
}

TEST_F(TutorialTest, LaterStartsShowNoIntroAndNoHint) {
    // 1 is what the first start itself stores and 2 what the plough hitch stores; both count as
    // having seen the intro.
    for (int seen : {1, 2}) {
        SCOPED_TRACE(seen);
        testing::ResetProcess();
        keys::TutorialID.Set(seen);
        LoadFarm();
        EXPECT_FALSE(IntroShown());
        EXPECT_TRUE(tutorial->VehicleCam->GetComponent<engine::Camera>()->enabled());
        // A first hint would be up from about 15 s to 24 s, so 20 s falls in the middle of that
        // span.
        Seconds(20);
        EXPECT_FALSE(PanelShown());
        EXPECT_EQ(keys::TutorialID.Get(), seen);
    }
}

// Where an object stands among the driving screen's layers: the index of its ancestor on the canvas.
int Layer(const GameObject* go) {
    // Climbs until the parent is the root, taken to be the canvas. For canvas > panel > button it
    // starts at the button, moves to the panel and stops there, since the canvas has no parent. An
    // object directly under the canvas gives its own index.
    const engine::Transform* t = go->transform();
    while (t->parent() && t->parent()->parent()) t = t->parent();
    return t->GetSiblingIndex();
}

TEST_F(TutorialTest, EveryPanelCoversTheMinimapAndTheMapButtonWhileTheBigMapStaysOverTheDrivingScreen) {
    LoadFarm();
    engine::Transform* canvas = gm->TractorControls->transform()->parent();
    auto layer = [&](const std::string& name) {
        // The true argument takes in inactive children, which is needed because the panels are
        // hidden at this point.
        for (auto* rt : canvas->gameObject()->GetComponentsInChildren<engine::RectTransform>(true))
            if (rt->gameObject()->name == name) return Layer(rt->gameObject());
        // ADD_FAILURE instead of ASSERT, since this lambda returns a value; the -1 then lets the
        // remaining names be checked too.
        ADD_FAILURE() << "no " << name;
        return -1;
    };
    const int controls = Layer(gm->TractorControls.get());
    for (const char* readOut : {"Wallet", "TaskLine", "CornerMap", "MapButton", "BigMapParent"}) {
        SCOPED_TRACE(readOut);
        // A higher sibling index counts as further in front, so the order is controls, then
        // read-outs and big map, then panels.
        EXPECT_GT(layer(readOut), controls);
        for (const char* panel : {"TutorialPanel", "PausePanel", "SeedsPanel"}) EXPECT_LT(layer(readOut), layer(panel)) << panel;
    }
}

// ------------------------------------------------------------------ pause screen

class PauseTest : public TutorialTest {
protected:
    // Hides the base LoadFarm, which is not virtual, so it calls that one by its full name. The
    // TutorialID has to be stored first, because the scene decides about the intro while it opens.
    void LoadFarm() {
        keys::TutorialID.Set(3);
        TutorialTest::LoadFarm();
        pause = world.FindObjectOfType<PauseScript>(); // hidden: found through the panel
        GameObject* panel = nullptr;
        // Searches the canvas including inactive children, as the pause panel is hidden until the
        // game is paused.
        for (auto* rt : gm->TractorControls->transform()->parent()->gameObject()->GetComponentsInChildren<engine::RectTransform>(true))
            if (rt->gameObject()->name == "PausePanel") panel = rt->gameObject();
        ASSERT_NE(panel, nullptr);
        pause = panel->GetComponent<PauseScript>();
        ASSERT_NE(pause, nullptr);
    }
    // Every object of that name, shown or not.
    GameObject* Object(const std::string& name) const {
        // Goes through all objects of the world, so hidden ones are found too; the first match
        // wins and null means there is none.
        for (GameObject* go : world.AllObjects())
            if (go->name == name) return go;
        return nullptr;
    }
    // Counts by each tip's own flag, whether or not the panel around it is shown.
    int TipsShown() const {
        int n = 0;
        for (auto& tip : pause->Tips) n += tip->gameObject()->activeSelf();
        return n;
    }
    // One flag per layout in list order, so the position of the true entry is the ControlID.
    std::vector<bool> Highlights() const {
        std::vector<bool> out;
        for (auto& h : pause->ControlsHightlighted) out.push_back(h->activeSelf());
        return out;
    }
    PauseScript* pause = nullptr;
};

TEST_F(PauseTest, DuringAJobItShowsTheTimeAndTheRoundedProgress) {
    LoadFarm();
    GameManager::Job = JobToDo::plowing;
    // With the clock running the pause screen takes its job view instead of the tips.
    ASSERT_TRUE(StartJobClock(*gm, "Field1"));
    gm->JobDonePer = 47.3;
    Seconds(3);
    ASSERT_TRUE(Press("PauseButton"));
    EXPECT_TRUE(pause->DoingTaskPanel->activeSelf());
    EXPECT_FALSE(pause->TipsPanel->activeSelf());
    EXPECT_EQ(pause->ProgressMade->text, "47%");
    EXPECT_EQ(pause->TimeLeft->text, gm->TimeLeftText->text);
    // Keeps two blank labels from passing as equal in the check above.
    EXPECT_FALSE(pause->TimeLeft->text.empty());
}

TEST_F(PauseTest, WhileItIsUpNothingBehindItCanBePressedOrResumeTime) {
    LoadFarm();
    ASSERT_TRUE(Press("SeedRatesButton")); // the price board open when the game is paused
    ASSERT_TRUE(Press("PauseButton"));
    ASSERT_EQ(engine::Time::timeScale(), 0.f);
    // The list also holds the pause button itself and the close button of the price board that is
    // still open.
    for (const char* behind : {"SeedRatesButton", "RescueButton", "FreeCoinsButton", "PauseButton", "CloseSeedsButton", "MapButton"})
        EXPECT_FALSE(Press(behind)) << behind;
    GameObject* seeds = world.Find("SeedsPanel");
    ASSERT_NE(seeds, nullptr);
    // Called directly because the board's own close button cannot be reached under the pause
    // screen.
    gm->ClosePanel(seeds); // closed some other way: the game stays paused under the panel
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(pause->gameObject()->activeSelf());

    ASSERT_TRUE(Press("ResumeButton"));
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(Press("RescueButton")) << "back in play the driving screen answers again";
}

TEST_F(PauseTest, WithoutAJobItShowsExactlyOneTip) {
    LoadFarm();
    ASSERT_GE(pause->Tips.size(), 2u);
    // Repeated so that a tip left on from an earlier opening would show up as a count of 2.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Press("PauseButton"));
        EXPECT_FALSE(pause->DoingTaskPanel->activeSelf());
        EXPECT_TRUE(pause->TipsPanel->activeSelf());
        EXPECT_EQ(TipsShown(), 1);
        ASSERT_TRUE(Press("ResumeButton"));
    }
    // With an empty list there is nothing to pick from, and opening must cope with that.
    pause->Tips.clear(); // a screen without tips opens all the same
    ASSERT_TRUE(Press("PauseButton"));
    EXPECT_TRUE(pause->TipsPanel->activeSelf());
}

TEST_F(PauseTest, TheChosenLayoutIsHighlightedAndAnotherCanBeChosen) {
    // Stored before the load; ID 2 lights the third entry, because the IDs count from 0.
    keys::ControlID.Set(2);
    LoadFarm();
    ASSERT_TRUE(Press("PauseButton"));
    EXPECT_EQ(Highlights(), (std::vector<bool>{false, false, true, false}));
    ASSERT_TRUE(Press("Control1"));
    EXPECT_EQ(keys::ControlID.Get(), 1);
    EXPECT_EQ(Highlights(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(gm->TractorControls->GetComponent<engine::TouchControls>()->controlID, 1) << "changed at once";
    // The four layouts are 0 to 3, so -1 and 4 lie just outside and 99 far outside; the earlier
    // choice of 1 must survive them all.
    for (int bad : {-1, 4, 99}) {
        pause->ControlSelection(bad);
        EXPECT_EQ(keys::ControlID.Get(), 1) << bad;
    }
    ASSERT_TRUE(Press("ResumeButton"));
    keys::ControlID.Set(7); // a damaged store
    ASSERT_TRUE(Press("PauseButton"));
    // An unknown ID lights nothing instead of falling back to some layout. The screen reads the
    // key again each time it opens here.
    EXPECT_EQ(Highlights(), (std::vector<bool>(4, false)));
}

TEST_F(PauseTest, TheAvatarAndNameOfTheProfileAreShown) {
    keys::AvatarID.Set(2);
    keys::PlayerName.Set("Maya");
    LoadFarm();
    ASSERT_TRUE(Press("PauseButton"));
    EXPECT_TRUE(pause->ProfileAvatar->gameObject()->activeSelf());
    // Avatar IDs count from 1 and the list from 0, so ID 2 is Avatars[1].
    EXPECT_EQ(pause->ProfileAvatar->sprite, pause->Avatars[1]);
    EXPECT_EQ(pause->ProfileName->text, "Maya");
    keys::AvatarID.Set(99);
    // Refreshes the open screen in place, so a picture already shown has to be hidden again.
    pause->RefreshStats();
    EXPECT_FALSE(pause->ProfileAvatar->gameObject()->activeSelf()) << "past the list: no picture";
}

// The card's CHANGE with too little gold: clicked as a player clicks, over the pause screen.
TEST_F(PauseTest, TheCardsChangeWithTooLittleGoldSaysSoInFrontOfTheCard) {
    keys::FarmerSelected.Set(1);
    keys::AvatarID.Set(2);
    // One coin short of the 50 that the change costs.
    ShopKeys::TotalGC().Set(49);
    LoadFarm();
    // Tap goes by a point on the screen, so whatever lies in front there takes the click. That is
    // what lets this test prove the stacking.
    auto& pointer = world.GetOrAddSystem<engine::EventSystem>();
    auto middle = [&](const char* name) {
        GameObject* go = Object(name);
        // A missing object gives a point off the screen, so the tap on it fails instead of a null
        // being dereferenced.
        return go ? go->GetComponent<engine::RectTransform>()->GetScreenRect().center() : engine::Vector2{-1, -1};
    };
    ASSERT_TRUE(Press("PauseButton"));
    ASSERT_TRUE(Press("PauseProfileButton"));
    ASSERT_TRUE(pointer.Tap(middle("FarmEditProfileButton")));
    GameObject* popUp = Object("FarmNotEnoughGoldPopUp");
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(popUp->activeInHierarchy()) << "the change cannot be paid: say so";
    engine::Transform* texts = layout::PopUpTextsOf(popUp)->transform();
    EXPECT_EQ(texts->Find("title")->gameObject()->GetComponent<engine::Text>()->text, "NOT ENOUGH GOLD");
    EXPECT_EQ(texts->Find("mesg")->gameObject()->GetComponent<engine::Text>()->text,
              "Sell your harvest at the selling point for gold coins.");
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 49) << "nothing charged";
    EXPECT_FALSE(Object("FarmEditProfilePanel")->activeInHierarchy());
    // In front of the card and the pause, and nothing behind it answers.
    for (const char* behind : {"FarmEditProfileButton", "FarmCloseCardButton", "ResumeButton"})
        EXPECT_FALSE(pointer.Tap(middle(behind))) << behind;
    // The card is still open underneath, so closing the pop-up leads back to it.
    EXPECT_TRUE(Object("ProfileStats")->activeInHierarchy());
    ASSERT_TRUE(pointer.Tap(middle("CloseFarmNotEnoughGoldButton")));
    EXPECT_FALSE(popUp->activeSelf());

    // Enough gold: the change opens and is paid.
    ShopKeys::TotalGC().Set(50);
    ASSERT_TRUE(pointer.Tap(middle("FarmEditProfileButton")));
    EXPECT_TRUE(Object("FarmEditProfilePanel")->activeInHierarchy());
    EXPECT_FALSE(popUp->activeSelf());
    // 50 - 50 = 0: exactly the price is enough, and it is taken when the panel opens.
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 0);
}

TEST_F(PauseTest, RestartActsOnlyWhileAJobRuns) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "job running" : "no job");
        testing::ResetProcess();
        LoadFarm();
        MachineJob* plough = gm->plow->GetComponent<MachineJob>();
        GameManager::Job = JobToDo::plowing;
        // 450 s is 7 min 30 s, the 7:30 expected after the restart.
        keys::TimeforJobOfField("Field1").Set(450);
        ASSERT_TRUE(StartJobClock(*gm, "Field1"));
        // Traces of a job in progress: a restart must wipe them, and without a running job they
        // must stay.
        plough->HowMuchfieldPartsDone = 12;
        gm->plowingButton->SetActive(true);
        // Lets the clock run down a little, so that 7:30 afterwards means it was set back.
        Seconds(5);
        if (!running) {
            // Clears just the running flag and leaves the parts count and the button as the
            // finished job left them.
            keys::TimerStarts.Set(0); // the job was won or failed earlier
            gm->JobPerText->text = "100%";
        }
        ASSERT_TRUE(Press("PauseButton"));
        EXPECT_EQ(engine::Time::timeScale(), 0.f);
        if (running) ASSERT_TRUE(Press("RestartButton"));
        else pause->RestartTask(); // the button shows only during a job
        // Time and sound come back in both passes, even when there was no job to restart.
        EXPECT_EQ(engine::Time::timeScale(), 1.f);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.f);
        // The restarted job does not count down yet; its clock waits to be started again.
        EXPECT_EQ(keys::TimerStarts.Get(), 0);
        if (running) {
            EXPECT_EQ(gm->TimeLeftText->text, "7:30");
            // The count goes back to -1, not to 0.
            EXPECT_EQ(plough->HowMuchfieldPartsDone, -1);
            EXPECT_FALSE(gm->plowingButton->activeSelf());
            EXPECT_FALSE(world.Find("PausePanel"));
        } else {
            EXPECT_EQ(plough->HowMuchfieldPartsDone, 12) << "nothing of the last job touched";
            EXPECT_TRUE(gm->plowingButton->activeSelf());
            EXPECT_EQ(gm->JobPerText->text, "100%");
        }
    }
}

} // namespace
} // namespace farm
