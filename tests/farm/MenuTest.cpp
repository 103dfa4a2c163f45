// The menu scene as a player meets it: intro, tap to start, the first profile, settings, new game,
// free cash, quitting and the keyboard.
#include <algorithm>
#include <functional>

#include "farm/gameplay/ShopKeys.h"
#include "tests/farm/MenuTestScene.h"

namespace farm {
namespace {

using testing::MenuTest;

// Plays the menu scene by working named objects, then checks which panels are active, what the
// keys store and what the labels show. OpenMenu normally goes past the intro, and MakeProfile
// fills in the profile that an empty store asks for. Press works a button directly, while Click
// can be stopped by a pop-up in front of it. Several results come from repeated checks or fades,
// so tests let time run before reading them. Some tests load the scene again to tell values kept
// in the store from those that live for one visit.
TEST_F(MenuTest, TheIntroPlaysOnceARunThenTapToStartThenTheProfile) {
    OpenMenu(false);
    EXPECT_TRUE(Active("StudioVideo"));
    EXPECT_FALSE(Active("MenuCanvas"));
    Seconds(3.6);
    EXPECT_FALSE(Active("StudioVideo"));
    EXPECT_TRUE(Active("FirstTimePanel"));
    EXPECT_TRUE(Active("PlayerProfilePanel")) << "an empty store asks for a profile";
    // The first tractor belongs to the player from the start, before any profile or purchase.
    EXPECT_EQ(keys::IsTractorBought(0).Get(), 1);
    EXPECT_FALSE(Active("ProfileBadge")) << "no profile yet";
    // The tap is accepted while the profile panel is also open, so the two panels do not wait for
    // each other.
    ASSERT_TRUE(Press("FirstTimePanel"));
    EXPECT_TRUE(Active("RegularMenu"));
    EXPECT_FALSE(Usable("ContinueButton")) << "nothing to continue yet";

    // Back from the farm later in the run: straight to the menu.
    world.LoadScene(kMenuSceneIndex);
    Frames(2);
    EXPECT_FALSE(Active("StudioVideo"));
    EXPECT_FALSE(Active("FirstTimePanel"));
    EXPECT_TRUE(Active("RegularMenu"));
}

TEST_F(MenuTest, TheConfirmButtonWantsANameAndAnAvatar) {
    OpenMenu();
    struct Case {
        const char* name;
        int avatar;
        bool usable;
    };
    // Both parts are needed, and the avatar must be one that exists, so 99 is refused. A name of
    // blanks is accepted because it is not empty.
    const Case cases[] = {{"", 0, false}, {"Sam", 0, false}, {"", 2, false}, {"Sam", 2, true},
                          {"   ", 1, true}, {"Sam", 99, false}};
    auto* field = Object("PlayerProfilePanelNameField")->GetComponent<engine::InputField>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\" avatar " + std::to_string(c.avatar));
        field->SetText(c.name);
        // Written straight to the key, so the case with an unknown avatar can be tried as well.
        keys::AvatarID.Set(c.avatar);
        // The button's state comes from a repeated check, CheckName, so a wait is needed before it
        // follows the new name and avatar.
        Seconds(0.25);
        EXPECT_EQ(Usable("ProfileNextBtn"), c.usable);
    }
    // A confirmed profile: stored, the panel gone, the polling stopped, the badge showing it.
    field->SetText("");
    MakeProfile("Sam", 4);
    EXPECT_EQ(keys::FarmerSelected.Get(), 1);
    EXPECT_EQ(keys::PlayerName.Get(), "Sam");
    EXPECT_EQ(keys::AvatarID.Get(), 4);
    EXPECT_FALSE(Active("PlayerProfilePanel"));
    // The check must end with the panel, or it would keep running for the rest of the visit.
    EXPECT_FALSE(menu->IsInvoking(&MenuManager::CheckName));
    EXPECT_EQ(TextOf("BadgeName"), "Sam");
    EXPECT_EQ(TextOf("BadgeRank"), "RANK 1");
}

TEST_F(MenuTest, SettingsAreStoredAndAppliedAtOnce) {
    OpenMenu();
    MakeProfile("Sam", 1);
    ASSERT_TRUE(Press("SettingsButton"));
    ASSERT_TRUE(Active("SettingsPanel"));
    auto bar = [&](const char* name) { return Object(name)->GetComponent<engine::Scrollbar>(); };
    // Both the bar and the key use 1 for off, so a store without the key means sound is on.
    bar("SoundBar")->SetValue(1);
    EXPECT_EQ(keys::Sounds.Get(), 1);
    // Sound is silenced by switching the object off, so the effect shows at once without a reload.
    EXPECT_FALSE(Object("Sounds")->activeSelf());
    EXPECT_EQ(TextOf("SoundText"), "OFF");
    bar("MusicBar")->SetValue(1);
    EXPECT_EQ(keys::Music.Get(), 1);
    EXPECT_FALSE(Object("MenuMusic")->activeSelf());
    struct Case {
        float bar;
        int stored;
        const char* shown;
    };
    // Each value means a different level from the one before, so every round is a real change.
    // Store, quality level and label must all follow.
    for (const Case c : {Case{0.5f, 1, "MEDIUM"}, Case{1.f, 2, "HIGH"}, Case{0.f, 0, "LOW"}}) {
        bar("GraphicsBar")->SetValue(c.bar);
        EXPECT_EQ(keys::Graphics.Get(), c.stored) << c.bar;
        EXPECT_EQ(world.services.qualityLevel, c.stored) << c.bar;
        EXPECT_EQ(TextOf("GraphicsText"), c.shown);
    }
    // The bar's positions as levels, at and between the stops.
    for (const auto& [value, level] : {std::pair{0.25f, 0}, {0.26f, 1}, {0.5f, 1}, {0.74f, 1}, {0.99f, 0}, {1.f, 2}})
        EXPECT_EQ(MenuManager::GraphicsLevelFor(value), level) << value;

    ASSERT_TRUE(Press("ControlsButton"));
    EXPECT_TRUE(Active("Control0Highlight"));
    ASSERT_TRUE(Press("Control3"));
    EXPECT_EQ(keys::ControlID.Get(), 3);
    EXPECT_TRUE(Active("Control3Highlight"));
    EXPECT_FALSE(Active("Control0Highlight"));
    // An unknown layout is ignored and the choice of 3 stays stored.
    menu->ControlSelection(9); // no such layout
    EXPECT_EQ(keys::ControlID.Get(), 3);

    // The next visit shows what was stored.
    world.LoadScene(kMenuSceneIndex);
    Frames(2);
    // The scene is new, so the bar's position can only come from the stored key.
    EXPECT_EQ(Object("SoundBar")->GetComponent<engine::Scrollbar>()->value(), 1.f);
    EXPECT_FALSE(Object("MenuMusic")->activeSelf());
}

TEST_F(MenuTest, NewGameWithoutProgressGoesStraightToTheTractorsAndKeepsEverything) {
    OpenMenu();
    MakeProfile("Sam", 2);
    // A marker amount: a reset on the way to the tractors would bring it back to 0.
    ShopKeys::TotalCash().Set(777);
    ASSERT_TRUE(Press("NewGameButton"));
    EXPECT_FALSE(Active("NewGamePanel"));
    EXPECT_TRUE(Active("TSPanel"));
    EXPECT_FALSE(Active("MenuPanel"));
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 777);
    EXPECT_EQ(keys::PlayerName.Get(), "Sam");
    EXPECT_EQ(TextOf("CashBox"), "777");
}

TEST_F(MenuTest, NewGameAfterProgressAsksThenLeavesOnlyAFreshGame) {
    // A game in progress, and the process-wide values a farm visit leaves behind.
    for (const auto& [key, value] : {std::pair{"SomeProgressMaded", 1}, {"FarmerSelected", 1}, {"AvatarID", 3},
                                     {"TotalCash", 5000}, {"TotalXP", 80}, {"IsTractorBought2", 1}, {"VehicleId", 2},
                                     {"Sounds", 1}, {"TutorialID", 2}})
        engine::PlayerPrefs::SetInt(key, value);
    // Name and field status are text entries, so the wipe is tried on more than the whole numbers
    // above.
    keys::PlayerName.Set("Sam");
    keys::CurrentStatus("Field1").Set("seeded");
    // These are static fields, not stored keys. They outlive the scene, so clearing the store
    // alone would carry them into the new game.
    GameManager::TimeLeft = 42;
    GameManager::selectedVehicleID = 6;
    ShopsManager::TotalCashAmount = 5000;
    ComingDirection::RightSide = true;

    OpenMenu();
    EXPECT_TRUE(Usable("ContinueButton"));
    ASSERT_TRUE(Press("NewGameButton"));
    ASSERT_TRUE(Active("NewGamePanel")) << "progress would be lost: ask first";
    ASSERT_TRUE(Press("NewGamePanelNo"));
    EXPECT_FALSE(Active("NewGamePanel"));
    // Declining must leave the store as it was, so the wipe may not begin before the answer.
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 5000);

    ASSERT_TRUE(Press("NewGameButton"));
    ASSERT_TRUE(Press("NewGamePanelYes"));
    // Sorted because the order in which the store lists its entries is not part of the
    // expectation.
    std::vector<std::string> kept = StoredKeys();
    std::sort(kept.begin(), kept.end());
    // Only what a fresh start stores may remain: no avatar chosen and the first tractor owned. Any
    // other entry would be progress or a setting left from the old game.
    EXPECT_EQ(kept, (std::vector<std::string>{"AvatarID=0", "IsTractorBought0=1"}));
    EXPECT_EQ(GameManager::TimeLeft, 0);
    EXPECT_EQ(GameManager::selectedVehicleID, 0);
    EXPECT_EQ(ShopsManager::TotalCashAmount, 0);
    EXPECT_FALSE(ComingDirection::RightSide);
    EXPECT_FALSE(Usable("ContinueButton"));
    EXPECT_TRUE(Active("PlayerProfilePanel"));
    EXPECT_TRUE(Active("TSPanel"));
    // The field is a live object and keeps its text unless it is emptied along with the store.
    EXPECT_EQ(Object("PlayerProfilePanelNameField")->GetComponent<engine::InputField>()->text, "");
    for (const char* box : {"CashBox", "GoldBox", "SilverBox"}) EXPECT_EQ(TextOf(box), "0") << box;
    EXPECT_EQ(TextOf("SoundText"), "ON") << "the settings are back at their defaults";
    // Fails only when the owned mark is up while the label names another tractor, which would mean
    // the old selection was still on show.
    EXPECT_FALSE(Active("Owned") && TextOf("TractorName") != "RED RUNNER") << "the first tractor again";
}

TEST_F(MenuTest, TheProfileCardShowsRankExperienceAndEarnings) {
    OpenMenu();
    MakeProfile("Sam", 2);
    // Lifetime earnings are kept apart from the wallet. The wallet is empty here, so a card that
    // read it would show zeros.
    keys::Lifetime(ShopKeys::TotalCashKey).Set(12000);
    keys::Lifetime(ShopKeys::TotalGCKey).Set(300);
    keys::Lifetime(ShopKeys::TotalSCKey).Set(45);
    // The cases sit on both sides of a step of 25 points: 24 is still rank 1, 25 gives rank 2 and
    // 50 gives rank 3.
    for (const auto& [xp, rank] : {std::pair{0, "RANK 1"}, {24, "RANK 1"}, {25, "RANK 2"}, {50, "RANK 3"}}) {
        keys::TotalXP.Set(xp);
        // The card is opened again for each value, so it has to read the experience anew.
        ASSERT_TRUE(Press("ProfileBadge"));
        EXPECT_EQ(TextOf("CardRank"), rank) << xp;
        EXPECT_EQ(TextOf("CardXP"), std::to_string(xp));
        ASSERT_TRUE(Press("CloseCardButton"));
    }
    ASSERT_TRUE(Press("ProfileBadge"));
    EXPECT_EQ(TextOf("CardName"), "Sam");
    EXPECT_EQ(TextOf("CardCash"), "12000");
    EXPECT_EQ(TextOf("CardGold"), "300");
    EXPECT_EQ(TextOf("CardSilver"), "45");
}

TEST_F(MenuTest, ChangingTheProfileCostsGoldOnceAndCanBeCancelled) {
    OpenMenu();
    MakeProfile("Sam", 2);
    ASSERT_TRUE(Press("ProfileBadge"));
    auto* card = Object("ProfileCard")->GetComponent<ProfileStats>();

    // Too little gold: the pop-up, nothing charged, nothing opened.
    ShopKeys::TotalGC().Set(49);
    ASSERT_TRUE(Press("EditProfileButton"));
    EXPECT_TRUE(Active("NotEnoughGoldPopUp")) << "gold is short, not cash";
    EXPECT_FALSE(Active("NotEnoughCashPopUp"));
    EXPECT_EQ(TextOf("CloseNotEnoughGoldButton"), "OK");
    EXPECT_FALSE(Active("EditProfilePanel"));
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 49);
    ASSERT_TRUE(Press("CloseNotEnoughGoldButton"));

    ShopKeys::TotalGC().Set(120);
    ASSERT_TRUE(Press("EditProfileButton"));
    ASSERT_TRUE(Active("EditProfilePanel"));
    // 120 - 50 = 70: the charge is made when editing opens, not when it is confirmed.
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 70);
    card->EditProfileWithGC(50); // a second press while editing charges nothing
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 70);
    // Opening the editor clears the stored avatar, so the old one must be remembered elsewhere for
    // a cancel to bring it back.
    EXPECT_EQ(keys::AvatarID.Get(), 0);
    Seconds(0.25);
    EXPECT_FALSE(Usable("ProfileDoneBtn")) << "an avatar has to be chosen again";

    // Cancelled: the profile as it was and the gold back.
    ASSERT_TRUE(Press("CancelEditButton"));
    EXPECT_FALSE(Active("EditProfilePanel"));
    // The stored avatar was 0 during the edit, so this 2 was put back by the cancel.
    EXPECT_EQ(keys::AvatarID.Get(), 2);
    EXPECT_EQ(keys::FarmerSelected.Get(), 1);
    // 70 + 50 = 120. The refund goes to the wallet alone.
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 120);
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalGCKey).Get(), 0) << "a refund is no earning";

    // Confirmed: the new name and avatar everywhere, time running on in the menu.
    ASSERT_TRUE(Press("EditProfileButton"));
    auto* edit = Object("EditProfilePanelNameField")->GetComponent<engine::InputField>();
    EXPECT_EQ(edit->text, "Sam") << "the field starts with the name";
    edit->SetText("Alex");
    ASSERT_TRUE(Press("EditProfilePanelAvatar5"));
    // Lets the repeated check see the new name and avatar and enable the button, as with the first
    // profile.
    Seconds(0.25);
    ASSERT_TRUE(Press("ProfileDoneBtn"));
    EXPECT_EQ(keys::PlayerName.Get(), "Alex");
    EXPECT_EQ(keys::AvatarID.Get(), 5);
    EXPECT_EQ(keys::ProfileSelected.Get(), 1);
    EXPECT_EQ(keys::FarmerSelected.Get(), 1);
    EXPECT_EQ(TextOf("CardName"), "Alex");
    EXPECT_EQ(TextOf("BadgeName"), "Alex");
    EXPECT_EQ(world.time.timeScale, 1.f) << "the menu's fades and timed steps must go on";
    // Confirming must stop the editor's repeated check as well as close the edit.
    EXPECT_FALSE(card->IsInvoking(&ProfileStats::EditProfile));
    // The second edit was charged again, 120 - 50, and a confirmed edit keeps the charge.
    EXPECT_EQ(ShopKeys::TotalGC().Get(), 70);

    // The next menu visit keeps the profile: nothing asks for it again.
    world.LoadScene(kMenuSceneIndex);
    Frames(2);
    EXPECT_FALSE(Active("PlayerProfilePanel"));
    EXPECT_EQ(keys::AvatarID.Get(), 5);
}

TEST_F(MenuTest, FreeCashIsPaidOnlyForAWatchedAdvert) {
    OpenMenu();
    MakeProfile("Sam", 1);
    auto screenRect = [&](const char* name) { return Object(name)->GetComponent<engine::RectTransform>()->GetScreenRect(); };
    // Measured before the press, because the column is laid out again once the button is gone.
    const engine::Rect column = screenRect("MenuColumn"), freeCash = screenRect("FreeCashButton"),
                       quit = screenRect("QuitButton"), settings = screenRect("SettingsButton");
    ASSERT_TRUE(Press("FreeCashButton"));
    // The press pays nothing. It stores code 4 and raises a request, and the money comes later
    // through RewardedAdvertWatched, if it is called with the menu's code.
    EXPECT_EQ(keys::Rescue.Get(), 4);
    EXPECT_EQ(keys::RewardAdCallDB.Get(), 1);
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 0) << "nothing before the advert pays";
    EXPECT_FALSE(menu->RewardedAdvertWatched(3)) << "the farm's code is not the menu's";
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 0);
    EXPECT_TRUE(menu->RewardedAdvertWatched(4));
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 250);
    // Unlike the refund of a cancelled edit, this payment counts as an earning. The static mirror
    // must follow too, or the next reader would see the old cash.
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalCashKey).Get(), 250);
    EXPECT_EQ(ShopsManager::TotalCashAmount, 250);
    EXPECT_FALSE(Active("FreeCashButton"));
    EXPECT_EQ(TextOf("CashBox"), "250");

    // The button is gone for this visit and the column closes up: QUIT takes its place, the panel's top
    // stays and its bottom keeps the same margin under QUIT.
    Frames(1);
    // Read one frame after the payment, when the layout has closed the gap.
    const engine::Rect after = screenRect("MenuColumn"), quitAfter = screenRect("QuitButton");
    // Centres are compared, so QUIT stands where the free cash button stood. Half a pixel allows
    // for rounding.
    EXPECT_NEAR(quitAfter.center().y, freeCash.center().y, 0.5f);
    EXPECT_NEAR(quitAfter.center().x, quit.center().x, 0.5f);
    EXPECT_NEAR(after.yMax(), column.yMax(), 0.5f);
    // The panel shrinks from below: its lower edge moves up as far as QUIT does, which leaves the
    // distance between them unchanged.
    EXPECT_NEAR(quitAfter.yMin() - after.yMin(), quit.yMin() - column.yMin(), 0.5f);
    EXPECT_NEAR(screenRect("SettingsButton").center().y, settings.center().y, 0.5f) << "the buttons above stay";
}

// Each pop-up of the menu over the screen it opens on: clicks on the buttons around and under it are
// swallowed, its own OK closes it, and then the same buttons work again.
TEST_F(MenuTest, APopUpKeepsClicksFromTheButtonsBehindIt) {
    OpenMenu();
    MakeProfile("Sam", 1);
    // One pop-up, the button that closes it, the steps that bring it up, and the buttons that must
    // not react meanwhile.
    struct Case {
        const char* popUp;
        const char* ok;
        std::function<void()> open;
        std::vector<const char*> behind;
    };
    // The order matters, because each case starts on the screen the one before left. The second
    // leaves the profile card open, and the third closes it before going on to the tractors.
    const Case cases[] = {
        {"NoInternetPanel", "CloseNoInternetButton", [&] { ASSERT_TRUE(Press("FreeCashButton")); Frames(2); },
         {"FreeCashButton", "QuitButton", "SettingsButton", "NewGameButton", "ProfileBadge"}},
        {"NotEnoughGoldPopUp", "CloseNotEnoughGoldButton",
         [&] { ASSERT_TRUE(Press("ProfileBadge")); ASSERT_TRUE(Press("EditProfileButton")); },
         {"EditProfileButton", "CloseCardButton"}},
        {"NotEnoughCashPopUp", "CloseNotEnoughCashButton",
         [&] { ASSERT_TRUE(Press("CloseCardButton")); ASSERT_TRUE(Press("NewGameButton"));
               // The next tractor is not owned and the wallet is empty, so buying brings up the
               // pop-up. The wait lets the fade between tractors finish first.
               ASSERT_TRUE(Press("NextTractorButton")); Seconds(1.05); ASSERT_TRUE(Press("BuyButton")); },
         {"BuyButton", "BackToMenuButton", "NextTractorButton", "PreviousTractorButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popUp);
        c.open();
        ASSERT_TRUE(Active(c.popUp));
        for (const char* button : c.behind) {
            // Without this check a disabled button would also refuse the click, and the pop-up
            // would get the credit.
            ASSERT_TRUE(Usable(button)) << button << " would work without the pop-up";
            EXPECT_FALSE(Click(button)) << button;
        }
        // The refused clicks must not have closed the pop-up either.
        EXPECT_TRUE(Active(c.popUp));
        EXPECT_TRUE(Click(c.ok));
        EXPECT_FALSE(Active(c.popUp));
    }
    // The last screen's buttons answer again.
    EXPECT_TRUE(Click("PreviousTractorButton"));
    Seconds(1.05); // the fade covers everything while it runs
    EXPECT_TRUE(Click("BackToMenuButton"));
    EXPECT_FALSE(Active("TSPanel"));
}

TEST_F(MenuTest, QuittingAsksFirstAndRequestsTheAdvert) {
    OpenMenu();
    MakeProfile("Sam", 1);
    ASSERT_TRUE(Press("QuitButton"));
    // The advert is requested as soon as the question appears, whatever the answer will be.
    EXPECT_EQ(keys::LoadAdCallDB.Get(), 1);
    ASSERT_TRUE(Active("QuitPanel"));
    ASSERT_TRUE(Press("QuitPanelNo"));
    EXPECT_FALSE(world.quitRequested);
    ASSERT_TRUE(Press("QuitButton"));
    ASSERT_TRUE(Press("QuitPanelYes"));
    // Quitting only raises a flag on the world, so the test can go on and read it.
    EXPECT_TRUE(world.quitRequested);
}

TEST_F(MenuTest, TheKeyboardReachesTheControlsAndEscapeBacksOut) {
    OpenMenu(false);
    Key(engine::KeyCode::Space); // skips the intro
    EXPECT_FALSE(Active("StudioVideo"));
    Key(engine::KeyCode::Return); // taps to start
    EXPECT_FALSE(Active("FirstTimePanel"));

    // The profile with the keyboard alone: Tab to the field, type, choose an avatar, confirm.
    auto* keysOn = menu->GetComponent<MenuKeyboard>();
    ASSERT_NE(keysOn, nullptr);
    Key(engine::KeyCode::Tab);
    ASSERT_NE(keysOn->focused(), nullptr);
    EXPECT_EQ(keysOn->focused()->gameObject()->name, "PlayerProfilePanelNameField");
    // Return on a focused field starts the edit, and the text added next goes into it.
    Key(engine::KeyCode::Return);
    engine::Input::AddText("Kim");
    Frames(1);
    Key(engine::KeyCode::Return); // ends the edit, presses nothing
    // The Return that ends typing must not also confirm the profile.
    EXPECT_EQ(keys::FarmerSelected.Get(), 0);
    Key(engine::KeyCode::Tab);
    EXPECT_EQ(keysOn->focused()->gameObject()->name, "PlayerProfilePanelAvatar1");
    // The arrow moves the focus from the first avatar to the second, and Return then chooses it.
    Key(engine::KeyCode::RightArrow);
    Key(engine::KeyCode::Return);
    EXPECT_EQ(keys::AvatarID.Get(), 2);
    // Gives the name and avatar check time to enable the confirm button before the focus looks for
    // it.
    Seconds(0.25);
    // At most eight steps: if Tab never reaches the button, the checks below fail instead of the
    // loop running for ever.
    for (int i = 0; i < 8 && keysOn->focused()->gameObject()->name != "ProfileNextBtn"; ++i) Key(engine::KeyCode::Tab);
    Key(engine::KeyCode::Return);
    EXPECT_EQ(keys::FarmerSelected.Get(), 1);
    EXPECT_EQ(keys::PlayerName.Get(), "Kim");

    // Escape backs out of each panel to the menu, and from the menu asks whether to quit.
    ASSERT_TRUE(Press("SettingsButton"));
    ASSERT_TRUE(Press("ControlsButton"));
    // One Escape closes the innermost panel and leaves the settings open under it.
    Key(engine::KeyCode::Escape);
    EXPECT_FALSE(Active("ControlsPanel"));
    EXPECT_TRUE(Active("SettingsPanel"));
    // A switch steps with the arrows (graphics starts at the best this machine allows).
    for (int i = 0; i < 8 && keysOn->focused()->gameObject()->name != "GraphicsBar"; ++i) Key(engine::KeyCode::Tab);
    Key(engine::KeyCode::LeftArrow);
    // One step down from level 2, the best, to 1. Return below then moves on from 1 to 2.
    EXPECT_EQ(keys::Graphics.Get(), 1);
    Key(engine::KeyCode::Return); // and round with Return
    EXPECT_EQ(keys::Graphics.Get(), 2);
    Key(engine::KeyCode::Escape);
    EXPECT_FALSE(Active("SettingsPanel"));
    // Both the card and the tractor screen must lead back to the menu with a single Escape.
    for (const char* opener : {"ProfileBadge", "NewGameButton"}) {
        ASSERT_TRUE(Press(opener)) << opener;
        Key(engine::KeyCode::Escape);
        EXPECT_TRUE(Active("MenuPanel")) << opener;
        EXPECT_FALSE(Active("ProfileCard") || Active("TSPanel")) << opener;
    }
    Key(engine::KeyCode::Escape);
    EXPECT_TRUE(Active("QuitPanel"));
    // A second Escape answers the question with no: the panel closes and nothing is requested.
    Key(engine::KeyCode::Escape);
    EXPECT_FALSE(Active("QuitPanel"));
    EXPECT_FALSE(world.quitRequested);
}

TEST_F(MenuTest, TheWindowTitleSaysWhereThePlayerIs) {
    OpenMenu(false);
    EXPECT_EQ(world.services.screen.title, "Tractor Farm");
    // Long enough for the intro to end, and the title changes with it.
    Seconds(3.6);
    EXPECT_EQ(world.services.screen.title, "Tractor Farm - Main menu");
    Press("FirstTimePanel");
    MakeProfile("Sam", 1);
    ASSERT_TRUE(Press("NewGameButton"));
    EXPECT_EQ(world.services.screen.title, "Tractor Farm - Choose your tractor");
    ASSERT_TRUE(Press("NextButton"));
    // Enough for the loading to begin and set its title, but not to finish.
    Frames(2);
    // Searched for in parts, since the percentage between them depends on how far the loading has
    // come.
    EXPECT_NE(world.services.screen.title.find("Tractor Farm - Loading the farm"), std::string::npos);
    EXPECT_NE(world.services.screen.title.find("%"), std::string::npos);
}

} // namespace
} // namespace farm
