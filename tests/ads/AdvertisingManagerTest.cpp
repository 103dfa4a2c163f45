/*
 * Drives the adverts manager one frame at a time through stored integer keys: a test sets
 * connection and availability, raises a request key, steps the world, then checks the key, what is
 * showing and what the scene's listener was told. Keys and time scale are process-wide and outlive
 * a world, so the fixture resets them around each test. The manager needs its first step before a
 * request is raised, because its start clears pending ones.
 */
#include "platform/ads/AdvertisingManager.h"

#include <gtest/gtest.h>

#include "platform/ads/AdvertKeys.h"
#include "platform/ads/AdvertListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "scenes/FarmAdvertising.h"
#include "scenes/FarmUiKit.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace {

namespace keys = ads::keys;
using ads::AdvertisingManager;
using Showing = AdvertisingManager::Showing;

// Stands for the scene's paying components: records every reward it is told about.
class Payer final : public engine::Component, public ads::AdvertListener {
public:
    // Appended to, never overwritten, so a reward reported twice shows up as two entries and fails
    // the comparison with a one-element list.
    std::vector<int> paid;
    engine::Ref<engine::GameObject> popUp;
    bool RewardedAdvertWatched(int code) override {
        paid.push_back(code);
        return true;
    }
    engine::GameObject* NoAdvertPopUp() const override { return popUp.get(); }
};

class AdvertsTest : public ::testing::Test {
protected:
    // The process state is reset before the manager exists, so nothing from an earlier test
    // reaches it. The closing step must stay in here: left to the test's first step, the manager's
    // start would wipe the request under test.
    AdvertsTest() {
        engine::ResetProcessState();
        engine::Debug::SetQuiet(true);
        manager = farm::EnsureAdvertising(world);
        world.Build([&] {
            payer = world.CreateGameObject("Scene")->AddComponent<Payer>();
            payer->popUp = farm::UiPopUp(world, {}, "NoInternetPanel", "Close", nullptr);
        });
        world.Step(0.02f); // the manager starts
    }
    // This body runs before the members are destroyed, so the world is still alive while the
    // process state is reset.
    ~AdvertsTest() override {
        engine::Debug::SetQuiet(false);
        engine::ResetProcessState();
    }
    // The two conditions are independent, which lets a test offer an advert without a connection.
    // The caller still has to step the world for the manager to act on them.
    void Connect(bool connected, bool ready) {
        world.services.network = connected ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                           : engine::NetworkReachability::NotReachable;
        world.services.advertsAvailable = ready;
    }
    // Relies on the pop-up's second child holding the labels, "title" and "mesg"; a change to that
    // layout must be followed here.
    std::string PopUpText(const char* label) const {
        return payer->popUp->transform()->GetChild(1)->Find(label)->gameObject()->GetComponent<engine::Text>()->text;
    }
    void Seconds(double s) { world.StepSeconds(s, 0.02f); }

    engine::World world;
    AdvertisingManager* manager = nullptr;
    Payer* payer = nullptr;
};

// The order is the serving order that the one-flag-per-frame test checks, so reordering the
// entries changes what it demands.
const engine::IntKey* const kFullScreenFlags[] = {&keys::LoadAdCallDB, &keys::PauseAdCallDB, &keys::LvlCompleteAdCallDB,
                                                &keys::LvlFailedAdCallDB};

TEST_F(AdvertsTest, StartClearsEveryRequestLeftFromTheLastRun) {
    for (auto* flag : kFullScreenFlags) flag->Set(1);
    keys::RewardAdCallDB.Set(1);
    keys::RewardWacthed.Set(2);
    keys::Rescue.Set(3);
    // The stored keys survive this call, as the purpose still reading 3 shows; the zeros expected
    // below therefore come from the new manager's start.
    AdvertisingManager::ResetStatics(); // a new run of the program
    engine::World fresh;
    farm::EnsureAdvertising(fresh);
    fresh.Step(0.02f);
    for (auto* flag : kFullScreenFlags) EXPECT_EQ(flag->Get(), 0) << flag->text;
    EXPECT_EQ(keys::RewardAdCallDB.Get(), 0);
    EXPECT_EQ(keys::RewardWacthed.Get(), 0);
    EXPECT_EQ(keys::Rescue.Get(), 3) << "the reward purpose is never cleared";
}

TEST_F(AdvertsTest, FullScreenFlagsAreServedOnlyWhileConnected) {
    for (bool connected : {true, false})
        for (bool ready : {true, false})
            for (auto* flag : kFullScreenFlags) {
                SCOPED_TRACE(flag->text + (connected ? " connected" : " offline") + (ready ? " ready" : " none"));
                Connect(connected, ready);
                flag->Set(1);
                world.Step(0.02f);
                // Being connected is enough to use up the request, even with no advert ready;
                // offline it stays pending at 1.
                EXPECT_EQ(flag->Get(), connected ? 0 : 1);
                EXPECT_EQ(manager->showing(), connected && ready ? Showing::FullScreen : Showing::None);
                Seconds(3.1);
                manager->CloseAdvert();
                EXPECT_EQ(manager->showing(), Showing::None);
                // Offline the request is still raised here, so it is cleared by hand to keep it
                // out of the next case.
                flag->Set(0);
            }
}

TEST_F(AdvertsTest, OneFullScreenFlagPerFrameInTheStatedOrder) {
    Connect(true, false); // no card in the way: one flag per frame
    for (auto* flag : kFullScreenFlags) flag->Set(1);
    for (size_t served = 0; served < 4; ++served) {
        world.Step(0.02f);
        // After the second step, for example, served is 1: flags 0 and 1 read 0 while flags 2 and
        // 3 still read 1.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(kFullScreenFlags[i]->Get(), i <= served ? 0 : 1) << served << i;
    }
}

TEST_F(AdvertsTest, ACardClosesOnlyAfterItsDelayAlsoWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0.f);
    keys::PauseAdCallDB.Set(1);
    world.Step(0.02f);
    ASSERT_EQ(manager->showing(), Showing::FullScreen);
    keys::LvlFailedAdCallDB.Set(1);
    // With the time scale at 0 the delay has to run on real frame time. About 2.92 s have passed
    // after this line and the button is still dead; the 0.2 s further on bring it to about 3.12 s,
    // when it works.
    Seconds(2.9);
    EXPECT_FALSE(manager->CloseButton->interactable);
    manager->CloseButton->Press();
    EXPECT_EQ(manager->showing(), Showing::FullScreen);
    EXPECT_EQ(keys::LvlFailedAdCallDB.Get(), 1) << "requests wait while a card is up";
    Seconds(0.2);
    EXPECT_TRUE(manager->CloseButton->Press());
    EXPECT_EQ(manager->showing(), Showing::None);
    EXPECT_EQ(engine::Time::timeScale(), 0.f) << "a paused game stays paused";
    // The request raised while the first card was up is served by the first step after that card
    // closes.
    world.Step(0.02f);
    EXPECT_EQ(keys::LvlFailedAdCallDB.Get(), 0);
    EXPECT_EQ(manager->showing(), Showing::FullScreen);
}

TEST_F(AdvertsTest, RewardedAdvertsByConnectionAvailabilityAndPurpose) {
    struct Case {
        bool connected, ready, skip;
        int watched;            // "RewardWacthed" afterwards
        const char* popUpTitle; // null: no pop-up
    };
    // A result of 1 is an advert seen to its end, 2 a skipped one and 0 none shown. Only 1 pays,
    // and only 0 opens the pop-up. Without a connection the title is the same whether or not an
    // advert is ready.
    const Case cases[] = {
        {true, true, false, 1, nullptr},
        {true, true, true, 2, nullptr},
        {true, false, false, 0, "No ad available now"},
        {false, true, false, 0, "No Internet Connection"},
        {false, false, false, 0, "No Internet Connection"},
    };
    for (const Case& c : cases)
        for (int code = 0; code <= 4; ++code) {
            SCOPED_TRACE(std::to_string(code) + (c.connected ? " connected" : " offline") + (c.ready ? " ready" : " none") +
                         (c.skip ? " skipped" : ""));
            // The previous round leaves its result, its payment and perhaps an open pop-up behind,
            // and each would falsify this round's checks.
            keys::RewardWacthed.Set(0);
            payer->paid.clear();
            payer->popUp->SetActive(false);
            Connect(c.connected, c.ready);
            keys::Rescue.Set(code);
            keys::RewardAdCallDB.Set(1);
            world.Step(0.02f);
            EXPECT_EQ(keys::RewardAdCallDB.Get(), 0);
            // Pressed one frame after the advert opens: unlike the full-screen card's close
            // button, skipping has no delay to wait out.
            if (c.skip) manager->SkipButton->Press();
            Seconds(5.1);
            EXPECT_EQ(manager->showing(), Showing::None);
            EXPECT_EQ(keys::RewardWacthed.Get(), c.watched);
            // Purpose 0 is paid like the others, so a watched advert gives the list {0} there, not
            // an empty one.
            EXPECT_EQ(payer->paid, c.watched == 1 ? std::vector<int>{code} : std::vector<int>{});
            EXPECT_EQ(payer->popUp->activeSelf(), c.popUpTitle != nullptr);
            if (c.popUpTitle) {
                EXPECT_EQ(PopUpText("title"), c.popUpTitle);
            }
            EXPECT_EQ(keys::Rescue.Get(), code);
        }
}

TEST_F(AdvertsTest, NoAdvertPopUpsCarryTheirExactMessagesAndSoundOnlyWithSoundsOn) {
    auto* sound = payer->popUp->GetComponent<engine::AudioSource>();
    Connect(false, true);
    // The stored value works in reverse: 1 keeps the pop-up silent, and the 0 set further down
    // lets it sound.
    engine::VehicleKeys::Sounds.Set(1);
    keys::RewardAdCallDB.Set(1);
    world.Step(0.02f);
    EXPECT_EQ(PopUpText("mesg"), "YOUR INTERENT CONNECTION APPEARS TO BE DOWN. PLEASE CHECK IT AND TRY AGAIN.");
    EXPECT_FALSE(sound->isPlaying());
    Connect(true, false);
    engine::VehicleKeys::Sounds.Set(0);
    keys::RewardAdCallDB.Set(1);
    world.Step(0.02f);
    EXPECT_EQ(PopUpText("title"), "No ad available now");
    EXPECT_EQ(PopUpText("mesg"), "Ads are not available right now. Please try later");
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(AdvertsTest, OneManagerLivesAcrossSceneChanges) {
    // The new scene adds nothing of its own, so a manager found after the change has to be the one
    // made earlier.
    world.RegisterScene(0, "Empty", [](engine::World&) {});
    world.LoadScene(0);
    world.Step(0.02f);
    EXPECT_EQ(AdvertisingManager::Instance(), manager);
    EXPECT_EQ(farm::EnsureAdvertising(world), manager);
    keys::LoadAdCallDB.Set(1);
    world.Step(0.02f);
    EXPECT_EQ(manager->showing(), Showing::FullScreen);
}

} // namespace
