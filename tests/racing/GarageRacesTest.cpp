// Race choice: browsing, laps and racers, unlocking, the prize amounts, and what a launch hands
// to the race scene; the open world and the multiplayer window.
#include <climits>

#include "racing/race/Mako_LevelManager.h"
#include "racing/race/Mako_SceneManager.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

// Drives the garage's race window by pressing its named buttons and compares the outcome in three
// places: the labels on screen, the shared RaceData record and the stored keys. The fixture stores
// the current version before the garage opens, then walks from the main menu to the race window,
// so a test begins at race 0. From there the tests change the manager's balance or the record
// directly and press on, or call a handler themselves where its button would refuse the click.
// Scene changes are checked after a few stepped frames.
class RacesTest : public GarageTest {
protected:
    void SetUp() override {
        keys::CURRENTVERSION.Set("1.04");
        Open();
        // The order matters: Press fails on a button that is not on show, and the race option is
        // reached through the main menu's play button.
        Press("Play Button");
        Press("Option Race");
    }
};

TEST_F(RacesTest, BrowsingShowsLocksAndPricesAndWrapsRound) {
    EXPECT_TRUE(Active("racesWindow"));
    EXPECT_FALSE(Active("nextCarButton"));
    Press("Next Race");
    EXPECT_EQ(gm->raceNumber, 1);
    EXPECT_EQ(TextOf(gm->uI.raceNameText), "Desert Dash");
    EXPECT_TRUE(Active("raceLockedIcon"));
    EXPECT_EQ(TextOf(gm->uI.unlockLevelButtonText), "Unlock\n$5,000");
    EXPECT_EQ(TextOf(gm->uI.unlockLevelText), "Unlock Desert Dash\nfor\n$5,000");
    EXPECT_EQ(TextOf(gm->uI.selectRaceText), "Locked");
    EXPECT_FALSE(Usable("Select Race Button")) << "a locked race's start button looks as it is";
    EXPECT_TRUE(Usable("unlockRaceButton")) << "15,000 covers 5,000";
    EXPECT_FALSE(Active("raceDetails")) << "next onto a locked race hides the details";
    EXPECT_TRUE(gm->raceImage[1]->activeSelf());
    EXPECT_FALSE(gm->raceImage[0]->activeSelf());
    // From race 1 the first press goes back to race 0, which shows the details again; the second
    // wraps round to race 3.
    Press("Previous Race");
    Press("Previous Race");
    EXPECT_EQ(gm->raceNumber, 3) << "before race 0 comes the last";
    EXPECT_TRUE(Active("raceDetails")) << "race 0 showed them; previous onto a locked race leaves them so";
    Press("Next Race");
    EXPECT_EQ(gm->raceNumber, 0);
    EXPECT_TRUE(Active("raceDetails"));
    EXPECT_EQ(TextOf(gm->uI.selectRaceText), "Select Race");
    EXPECT_TRUE(Usable("Select Race Button"));
    // Too little to unlock: the unlock button is greyed too.
    gm->currency = 4999;
    // Writing the balance does not redraw the window, so browsing to race 1 is what makes the
    // button be judged again, now at 4,999 against a price of 5,000.
    Press("Next Race");
    EXPECT_FALSE(Usable("unlockRaceButton"));
    Press("Previous Race");
    Press("Races Back");
    EXPECT_TRUE(Active("garageWindow"));
    EXPECT_TRUE(Active("nextCarButton"));
}

TEST_F(RacesTest, LapsAndRacersWrapAtTheirLimits) {
    struct Case {
        const char* button;
        int from, to;
    };
    const Case laps[] = {{"Laps Up", 5, 1}, {"Laps Down", 1, 5}, {"Laps Up", 2, 3}, {"Laps Down", 3, 2}};
    for (const Case& c : laps) {
        SCOPED_TRACE(::testing::Message() << c.button << " from " << c.from);
        // Only the record is set here, not the key, so the saved value checked below can come from
        // nothing but the press. Laps run from 1 to 5: up from 5 gives 1, down from 1 gives 5.
        RaceData::Shared().raceLaps[0] = c.from;
        Press(c.button);
        EXPECT_EQ(RaceData::Shared().raceLaps[0], c.to);
        EXPECT_EQ(keys::RaceLaps(0).Get(), c.to) << "saved at once";
        EXPECT_EQ(TextOf(gm->uI.lapText), "Laps\n" + std::to_string(c.to));
    }
    const Case racers[] = {{"Racers Up", 6, 1}, {"Racers Down", 1, 6}, {"Racers Down", 4, 3}};
    for (const Case& c : racers) {
        SCOPED_TRACE(::testing::Message() << c.button << " from " << c.from);
        RaceData::Shared().numberOfRacers[0] = c.from;
        Press(c.button);
        EXPECT_EQ(RaceData::Shared().numberOfRacers[0], c.to);
        EXPECT_EQ(TextOf(gm->uI.numberOfRacersText), "Racers\n" + std::to_string(c.to));
    }
    // Unlike the laps, the number of racers lives in the record alone; its buttons must leave no
    // key behind.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Race 0 Racers"));
}

TEST_F(RacesTest, PrizesCountOnlyStandingsThatCanHappenAndNeverOverflow) {
    struct Case {
        int prize, laps, racers;
        const char* shown;
    };
    // A shown prize is the base prize times laps times racers, and a place with no racer to fill
    // it shows $0. With 50, 35 and 15 over 2 laps and 3 racers the factor is 6, giving 300, 210
    // and 90; with 2 racers it is 4 and third place drops to $0. In the last row 1,073,741,823
    // times 30 is far beyond an int, so each amount has to stop at INT_MAX instead of wrapping.
    const Case cases[] = {
        {50, 2, 1, "\n$100\n$0\n$0"},
        {50, 2, 2, "\n$200\n$140\n$0"},
        {50, 2, 3, "\n$300\n$210\n$90"},
        {INT_MAX / 2, 5, 6, "\n$2,147,483,647\n$2,147,483,647\n$2,147,483,647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RaceData& rd = RaceData::Shared();
        rd.firstPrize[0] = c.prize;
        rd.secondPrize[0] = c.prize == 50 ? 35 : c.prize;
        rd.thirdPrize[0] = c.prize == 50 ? 15 : c.prize;
        rd.raceLaps[0] = c.laps;
        rd.numberOfRacers[0] = c.racers;
        // The record was changed behind the window's back, so the text is recalculated by hand.
        gm->CalculateRewardText();
        EXPECT_EQ(TextOf(gm->uI.rewardText), c.shown);
    }
}

TEST_F(RacesTest, UnlockingPaysOnceAndOnlyWhenCovered) {
    Press("Next Race");
    // The button was found usable at 15,000 when race 1 came up, and changing the field does not
    // grey it. The press therefore gets through to the handler, which has to compare the balance
    // with the price itself.
    gm->currency = 4999;
    Press("unlockRaceButton");
    EXPECT_FALSE(Active("unlockRaceConfirmWindow")) << "short by one";
    gm->currency = 5000;
    Press("unlockRaceButton");
    ASSERT_TRUE(Active("unlockRaceConfirmWindow"));
    Press("unlockRaceConfirmWindow Yes");
    EXPECT_EQ(gm->currency, 0);
    EXPECT_EQ(keys::Currency.Get(), 0);
    EXPECT_EQ(keys::RaceLock("Desert Dash").Get(), "UNLOCKED");
    EXPECT_FALSE(RaceData::Shared().raceLocked[1]);
    EXPECT_FALSE(Active("raceLockedIcon"));
    EXPECT_EQ(TextOf(gm->uI.selectRaceText), "Select Race");
    EXPECT_TRUE(Usable("Select Race Button")) << "unlocked: it can be started";
    // Browsing onto the locked race had hidden the details, so the purchase has to bring them back
    // without another browse.
    EXPECT_TRUE(Active("raceDetails")) << "the race just opened can be set up and raced";
    EXPECT_EQ(TextOf(gm->uI.rewardText), "\n$1,080\n$600\n$300");
    // An unlocked race is never offered again, nor paid for by a stale confirmation.
    gm->currency = 9000;
    // Called directly, so that the handler's own check of the lock is tested whatever state the
    // button is in.
    gm->UnlockRaceButton();
    EXPECT_FALSE(gm->uI.unlockRaceConfirmWindow->activeSelf());
    // Forcing the window open stands for a confirmation left over from before the purchase;
    // accepting it must take nothing from the 9,000.
    gm->uI.unlockRaceConfirmWindow->SetActive(true);
    gm->AcceptPurchaseUnlockRace();
    EXPECT_EQ(gm->currency, 9000);
    // Browsing away closes an open unlock confirmation.
    gm->currency = 20000;
    // Moves on to race 2, which has to be still locked and cost no more than 20,000, since the
    // next Press fails on an unusable button.
    Press("Next Race");
    Press("unlockRaceButton");
    ASSERT_TRUE(Active("unlockRaceConfirmWindow"));
    Press("Next Race");
    EXPECT_FALSE(Active("unlockRaceConfirmWindow"));
}

TEST_F(RacesTest, ALaunchHandsTheRaceItsNumberRewardsAndMode) {
    // A locked race does not start: its button is not usable, nor does the call start it.
    Press("Next Race");
    EXPECT_FALSE(Usable("Select Race Button"));
    // Press would fail on the greyed button, so the handler is called directly. A launch stores
    // the mode, so the missing key shows that this call gave up before writing anything.
    gm->SelectRace();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(keys::GameMode.text));
    EXPECT_EQ(world.activeScene().name, "Garage");

    for (int i = 0; i < 2; ++i) Press("Next Race");
    ASSERT_EQ(gm->raceNumber, 3);
    // The lock is lifted in the record only, with no payment and no redraw; SelectRace must go by
    // the record as it stands when called.
    RaceData::Shared().raceLocked[3] = false;
    RaceData::Shared().raceLaps[3] = 2;
    RaceData::Shared().numberOfRacers[3] = 1;
    gm->SelectRace();
    EXPECT_EQ(keys::GameMode.Get(), "SINGLE PLAYER");
    EXPECT_EQ(keys::RaceNumber.Get(), 3);
    // 200, 110, 55 × 2 laps × 1 racer; written also for standings that cannot occur.
    EXPECT_EQ(keys::RaceReward1.Get(), 400);
    EXPECT_EQ(keys::RaceReward2.Get(), 220);
    EXPECT_EQ(keys::RaceReward3.Get(), 110);
    // The scene name is the race number followed directly by the race name, so the two together
    // must match a registered scene.
    EXPECT_EQ(gm->raceNameToLoad, "3Mountain Pass");
    Frames(2);
    EXPECT_EQ(world.activeScene().name, "3Mountain Pass");
    auto* level = world.FindObjectOfType<Mako_LevelManager>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->gameMode, "SINGLE PLAYER");
    EXPECT_TRUE(level->openWorldManager->activeSelf());
    EXPECT_FALSE(level->spawnPointMesh[0]->activeSelf());
    // Gives the race scene half a second of game time to set itself up before its manager and the
    // player's car are looked for.
    world.StepSeconds(0.5, 0.02f);
    auto* race = world.FindObjectOfType<Mako_SceneManager>();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->playerCar, "Racing Car 0") << "the car chosen in the garage is on the grid";
    EXPECT_NE(world.Find("Player"), nullptr);
    EXPECT_EQ(RaceData::Shared().raceLaps[3], 2) << "the race sees the garage's counts";
}

TEST_F(RacesTest, MultiplayerWindowAndTheOpenWorld) {
    Press("Races Back");
    Press("Option Online");
    EXPECT_EQ(keys::GameMode.Get(), "MULTIPLAYER");
    EXPECT_TRUE(Active("multiplayerWindow"));
    EXPECT_TRUE(Active("Lobby Place"));
    EXPECT_FALSE(Active("garageWindow"));
    Press("Lobby Back");
    EXPECT_TRUE(Active("garageWindow"));
    EXPECT_EQ(keys::GameMode.Get(), "MULTIPLAYER") << "going back keeps the mode until a launch";
    EXPECT_NE(world.Find("Network Manager"), nullptr) << "the garage makes its lobby manager";
    Press("Option Race");
    Press("Open World Button");
    EXPECT_EQ(keys::GameMode.Get(), "SINGLE PLAYER");
    Frames(2);
    EXPECT_EQ(world.activeScene().name, "Open World");
    EXPECT_NE(world.Find("Network Manager"), nullptr) << "kept across loads";
    world.LoadScene("Garage");
    Frames(3);
    int managers = 0;
    // Counts over all objects because a lookup by name returns a single one and would hide a
    // duplicate made by the second garage start.
    for (engine::GameObject* go : world.AllObjects()) managers += go->name == "Network Manager";
    EXPECT_EQ(managers, 1) << "a return to the garage finds the first one";
}

TEST_F(RacesTest, ReloadingFromTheLobbyDropsTheLobbyManager) {
    gm->ReloadGarageScene();
    // Checked before any frame runs, so the reason has to be stored within the call itself, ahead
    // of the reload.
    EXPECT_EQ(keys::HOSTDROP.Get(), "SCENERELOADED");
    Frames(2);
    EXPECT_EQ(world.activeScene().name, "Garage");
}

TEST_F(RacesTest, ANetworkedPlaySceneHidesPauseAndRestart) {
    engine::GameObject* pause = world.CreateGameObject("Pause Text");
    engine::GameObject* restart = world.CreateGameObject("Restart Button");
    engine::GameObject* holder = world.CreateGameObject("Level");
    keys::GameMode.Set("MULTIPLAYER");
    auto* level = holder->AddComponent<Mako_LevelManager>();
    level->pauseText = pause;
    level->restartButton = restart;
    // The two references can be filled only after AddComponent has returned, so the hiding has to
    // happen in this frame and not while the component is being added. The mode key is set earlier
    // still, ready for whenever the level manager reads it.
    Frames(1);
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_FALSE(restart->activeSelf());
}

} // namespace
} // namespace racing::testing
