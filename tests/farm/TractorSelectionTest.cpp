// Looking through the tractors, buying, choosing and starting the farm with the chosen one; and the
// whole first visit of a new player, from an empty store to the farm and back to a new game.
#include <algorithm>

#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/ShopKeys.h"
#include "platform/ui/UiTree.h"
#include "tests/farm/MenuTestScene.h"

namespace farm {
namespace {

using testing::MenuTest;

class TractorSelectionTest : public MenuTest {
protected:
    void OpenSelection() {
        OpenMenu();
        MakeProfile("Sam", 1);
        ASSERT_TRUE(Press("NewGameButton"));
        ASSERT_TRUE(Active("TSPanel"));
    }
    // One step with the arrow buttons, through the fade.
    void Step(const char* arrow) {
        ASSERT_TRUE(Press(arrow));
        Seconds(1.05);
    }
    int Shown() const {
        int shown = -1;
        for (size_t i = 0; i < ts->Cameras.size(); ++i)
            if (ts->Cameras[i] && ts->Cameras[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

TEST_F(TractorSelectionTest, TheMenuOffersTheFarmsTractorsWithTheirPrices) {
    OpenSelection();
    ASSERT_EQ(ts->tractorCount(), 6) << "the farm's tractors, never its harvester";
    ASSERT_EQ(ts->TractorsPrices.size(), 6u);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(Active("Owned"));
    EXPECT_FALSE(Active("Locked"));
    EXPECT_TRUE(Active("NextButton")) << "the chosen tractor can start the farm";
    // Each tractor looks different: a model of its own style.
    for (int i = 0; i < 6; ++i) EXPECT_NE(Object("Tractor" + std::to_string(i)), nullptr);
}

TEST_F(TractorSelectionTest, BrowsingWrapsAroundThroughTheFade) {
    OpenSelection();
    ASSERT_TRUE(Press("PreviousTractorButton"));
    EXPECT_TRUE(Active("FadeInOut"));
    Seconds(0.3);
    EXPECT_EQ(Shown(), 0) << "the view changes half way into the fade";
    Seconds(0.3);
    EXPECT_EQ(Shown(), 5) << "previous from the first is the last";
    Seconds(0.5);
    EXPECT_FALSE(Active("FadeInOut"));
    EXPECT_TRUE(Active("Locked"));
    EXPECT_TRUE(Active("BuyButton"));
    EXPECT_FALSE(Active("NextButton"));
    EXPECT_FALSE(Active("SelectButton"));
    EXPECT_EQ(TextOf("TractorPrice"), std::to_string(ts->TractorsPrices[5]));
    EXPECT_EQ(TextOf("TractorName"), ts->TractorNames[5]);
    Step("NextTractorButton");
    EXPECT_EQ(Shown(), 0) << "next from the last is the first";
    Step("NextTractorButton");
    EXPECT_EQ(Shown(), 1);
    // A second press during the fade is not a second step.
    ASSERT_TRUE(Press("NextTractorButton"));
    ts->NextTractor();
    Seconds(1.05);
    EXPECT_EQ(Shown(), 2);
}

TEST_F(TractorSelectionTest, BuyingWantsTheCashAndAnUnownedTractor) {
    OpenSelection();
    Step("NextTractorButton");
    const int price = ts->TractorsPrices[1];
    ASSERT_GT(price, 0);
    struct Case {
        int cash;
        bool bought;
    };
    for (const Case c : {Case{price - 1, false}, Case{price, true}}) {
        SCOPED_TRACE(c.cash);
        ShopKeys::TotalCash().Set(c.cash);
        ShopKeys::TotalCash().Set(c.cash);
        const int xp = keys::TotalXP.Get();
        ASSERT_TRUE(Press("BuyButton"));
        EXPECT_EQ(keys::IsTractorBought(1).Get(), c.bought ? 1 : 0);
        EXPECT_EQ(Active("NotEnoughCashPopUp"), !c.bought);
        EXPECT_EQ(ShopKeys::TotalCash().Get(), c.bought ? 0 : c.cash);
        EXPECT_EQ(keys::TotalXP.Get(), xp + (c.bought ? 12 : 0));
        if (!c.bought) { ASSERT_TRUE(Press("CloseNotEnoughCashButton")); }
    }
    EXPECT_EQ(keys::VehicleId.Get(), 0) << "buying does not choose";
    EXPECT_TRUE(Active("Owned"));
    EXPECT_FALSE(Active("BuyButton"));
    EXPECT_TRUE(Active("SelectButton"));
    EXPECT_EQ(TextOf("CashBox"), "0");

    // A stale press on an owned tractor charges nothing.
    ShopKeys::TotalCash().Set(price * 2);
    engine::Text price1;
    price1.text = std::to_string(price);
    ts->BuyingTractor(&price1);
    EXPECT_EQ(ShopKeys::TotalCash().Get(), price * 2);
    EXPECT_EQ(keys::TotalXP.Get(), 12);
    // A label that is no whole number charges nothing either.
    Step("NextTractorButton");
    price1.text = "12a";
    ts->BuyingTractor(&price1);
    EXPECT_EQ(keys::IsTractorBought(2).Get(), 0);
    EXPECT_EQ(ShopKeys::TotalCash().Get(), price * 2);
}

TEST_F(TractorSelectionTest, ChoosingAndGoingBackShowTheChosenTractor) {
    keys::IsTractorBought(3).Set(1);
    keys::IsTractorBought(4).Set(1);
    OpenSelection();
    for (int i = 0; i < 3; ++i) Step("NextTractorButton");
    ASSERT_EQ(Shown(), 3);
    EXPECT_TRUE(Active("SelectButton"));
    ASSERT_TRUE(Press("SelectButton"));
    EXPECT_EQ(keys::VehicleId.Get(), 3);
    EXPECT_TRUE(Active("NextButton"));
    EXPECT_FALSE(Active("SelectButton"));
    EXPECT_EQ(layout::OwnedTickOf(Object("Owned"))->GetComponent<engine::Image>()->sprite, ts->GreenTick);
    Step("NextTractorButton");
    EXPECT_EQ(layout::OwnedTickOf(Object("Owned"))->GetComponent<engine::Image>()->sprite, ts->BlackTick);
    EXPECT_FALSE(Active("NextButton")) << "another tractor has to be chosen before starting";
    Step("NextTractorButton"); // tractor 5, for sale
    ASSERT_TRUE(Press("BackToMenuButton"));
    EXPECT_FALSE(Active("TSPanel"));
    EXPECT_EQ(Shown(), 3) << "the chosen tractor, not the last one seen";
    ASSERT_TRUE(Press("NewGameButton"));
    EXPECT_FALSE(Active("BuyButton")) << "no stale buy button over an owned tractor";
    EXPECT_TRUE(Active("NextButton"));
    // A stored choice that names no tractor of the menu falls back to the first.
    keys::VehicleId.Set(6);
    EXPECT_EQ(ts->ChosenTractor(), 0);
}

TEST_F(TractorSelectionTest, ANewPlayerBuysAChoosesAndPlaysThenANewGameWipesIt) {
    OpenMenu();
    MakeProfile("Robin", 3);
    ASSERT_TRUE(Press("NewGameButton"));
    Step("NextTractorButton");
    ShopKeys::TotalCash().Set(ts->TractorsPrices[1]); // earned on the farm
    ASSERT_TRUE(Press("BuyButton"));
    ASSERT_TRUE(Press("SelectButton"));
    EXPECT_EQ(keys::VehicleId.Get(), 1);
    ASSERT_TRUE(Press("NextButton"));
    EXPECT_TRUE(Active("LoadingImage"));
    EXPECT_EQ(keys::LoadAdCallDB.Get(), 1);
    float bar = 0;
    const engine::Ref<engine::Slider> slider = ts->LoadingSlider;
    for (int i = 0; i < 60 && world.activeScene().buildIndex != kFarmSceneIndex; ++i) {
        Frames(1);
        if (slider) bar = std::max(bar, slider->value());
    }
    ts = nullptr; // gone with the menu
    ASSERT_EQ(world.activeScene().buildIndex, kFarmSceneIndex);
    EXPECT_FLOAT_EQ(bar, 1.f) << "the bar is full when the load is";
    Frames(2);
    auto* gm = world.FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->ChosenTractor(), nullptr);
    EXPECT_EQ(gm->ChosenTractor()->gameObject()->name, "Tractor1");
    EXPECT_TRUE(gm->ChosenTractor()->gameObject()->activeSelf());
    EXPECT_FALSE(Object("Tractor0")->activeSelf());
    // The player's name on the pause screen and on the farm's profile card.
    ASSERT_TRUE(Press("PauseButton"));
    EXPECT_EQ(TextOf("PauseName"), "Robin");
    ASSERT_TRUE(Press("PauseProfileButton"));
    EXPECT_EQ(TextOf("FarmCardName"), "Robin");
    EXPECT_EQ(TextOf("FarmCardRank"), "RANK 1");
    // The card opens in front of the pause screen, which locks the rest, and its buttons work there.
    {
        engine::GameObject* cardPanel = Object("ProfileStats");
        const engine::Vector2 middle = cardPanel->GetComponent<engine::RectTransform>()->GetScreenRect().center();
        engine::GameObject* hit = engine::RaycastUI(world, middle);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->transform()->IsChildOf(cardPanel->transform())) << hit->name;
        EXPECT_TRUE(Usable("FarmEditProfileButton"));
        ASSERT_TRUE(Press("FarmCloseCardButton"));
        EXPECT_FALSE(Active("ProfileStats"));
        EXPECT_TRUE(Active("PausePanel"));
    }

    // A while on the farm is progress; home, and a new game wipes it all.
    engine::Time::SetTimeScale(1);
    Seconds(11);
    ASSERT_EQ(keys::SomeProgressMaded.Get(), 1);
    world.LoadScene(kMenuSceneIndex);
    Frames(2);
    menu = world.FindObjectOfType<MenuManager>();
    ASSERT_TRUE(Press("NewGameButton"));
    ASSERT_TRUE(Press("NewGamePanelYes"));
    std::vector<std::string> kept = StoredKeys();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"AvatarID=0", "IsTractorBought0=1"}));
    EXPECT_TRUE(Active("PlayerProfilePanel"));
}

} // namespace
} // namespace farm
