// Colours previewed live, put back on closing and kept when bought; upgrades and car purchases with
// their balance, ownership and level checks, including a confirmation left open while the offer
// changes under it.
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

// Works the garage through its named buttons and sliders, then compares what the windows show with
// the balance in gm, the shared PlayableVehicles record and the stored keys. Set-up leaves each
// test in the garage with car 0 on show and 15,000 to spend. A purchase goes from an offer to a
// confirmation window, and the money moves only on its Yes. Where a state is hard to reach by
// buttons, a test writes the balance or level directly, or calls the accept method itself.
class CustomiseTest : public GarageTest {
protected:
    // The version key is set before Open so that it is already in place when the garage starts;
    // Play then leads from the menu to the garage, where the option and car buttons are.
    void SetUp() override {
        keys::CURRENTVERSION.Set("1.04");
        Open();
        Press("Play Button");
    }
    engine::Slider* SliderNamed(const std::string& name) { return world.Find(name)->GetComponent<engine::Slider>(); }
};

// One row per colour window. Sliders and keys share an index, so entry k of one belongs to entry k
// of the other; a null fourth entry means the colour has no alpha to pick or store.
struct ColourCase {
    const char* kind;
    const char* option;      // the garage button that opens the window
    const char* window;
    const char* sliders[4];  // red, green, blue, alpha (glass)
    const KeyFamily<FloatKey>* keys[4];
    int price;
    // A function rather than a stored colour, because the same row is read before the preview,
    // during it, after closing and after buying.
    std::function<engine::Color()> shown; // what the car shows now
};

// Runs each window twice, first closed without buying and then bought, in one garage session, so
// the balance carries over from row to row: 15,000, then 14,500 after paint, 14,250 after brakes
// and 12,800 after the glow.
TEST_F(CustomiseTest, ColoursPreviewLiveCloseToTheSavedOneAndStayWhenBought) {
    const PlayableVehicles& pv = PlayableVehicles::Shared();
    const ColourCase cases[] = {
        {"paint", "Option Paint", "paintWindow", {"redSlider", "greenSlider", "blueSlider", nullptr},
         {&keys::Red, &keys::Green, &keys::Blue, nullptr}, 500, [&] { return pv.carMaterial[0]->color; }},
        {"brake", "Option Brakes", "brakeColorWindow", {"redBrakeSlider", "greenBrakeSlider", "blueBrakeSlider", nullptr},
         {&keys::RedBrake, &keys::GreenBrake, &keys::BlueBrake, nullptr}, 250, [&] { return pv.brakeMaterial[0]->color; }},
        {"rim", "Option Rims", "rimColorWindow", {"redRimSlider", "greenRimSlider", "blueRimSlider", nullptr},
         {&keys::RedRim, &keys::GreenRim, &keys::BlueRim, nullptr}, 400, [&] { return pv.rimMaterial[0]->color; }},
        {"glass", "Option Glass", "glassColorWindow", {"redGlassSlider", "greenGlassSlider", "blueGlassSlider", "alphaGlassSlider"},
         {&keys::RedGlass, &keys::GreenGlass, &keys::BlueGlass, &keys::AlphaGlass}, 300, [&] { return pv.glassMaterial[0]->color; }},
        {"glow", "Option Neon", "glowWindow", {"redGlowSlider", "greenGlowSlider", "blueGlowSlider", nullptr},
         {&keys::RedGlow, &keys::GreenGlow, &keys::BlueGlow, nullptr}, 750, [&] { return gm->sceneCarGlowLight[0]->startColor; }},
    };
    // Four different values, so a slider wired to the wrong channel or key gives a wrong number
    // instead of passing by chance.
    const float picked[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    int balance = gm->currency;
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Has to be read before the window opens, as the sliders change the colour on show.
        const engine::Color saved = c.shown();
        Press(c.option);
        ASSERT_TRUE(Active(c.window));
        EXPECT_FALSE(Active("nextCarButton")) << "the car cannot change under an open preview";
        for (int k = 0; k < 4; ++k)
            if (c.sliders[k]) SliderNamed(c.sliders[k])->SetValue(picked[k]);
        Frames(1);
        EXPECT_NEAR(c.shown().r, 0.2f, 1e-4f);
        EXPECT_NEAR(c.shown().b, 0.6f, 1e-4f);
        if (c.sliders[3]) {
            EXPECT_NEAR(c.shown().a, 0.8f, 1e-4f);
        }
        // Closing without buying puts the saved colour back and stores nothing.
        Press(std::string(c.window) + " Close");
        EXPECT_EQ(c.shown(), saved);
        // Key 0 is the red one of car 0. Each row has its own red key, so purchases in earlier
        // rows cannot make it exist.
        EXPECT_FALSE(engine::PlayerPrefs::HasKey((*c.keys[0])(0).text));
        // Buying keeps it, pays, and stores it.
        Press(c.option);
        for (int k = 0; k < 4; ++k)
            if (c.sliders[k]) SliderNamed(c.sliders[k])->SetValue(picked[k]);
        Frames(1);
        Press(std::string(c.window) + " Buy");
        // The confirmation's name puts "Confirm" inside the window's name, so it is looked up
        // here. The names are compared as std::string because == on two char pointers would
        // compare addresses. A window not listed falls through to the glow, so a new row needs its
        // own branch.
        Press(std::string(c.window == std::string("paintWindow") ? "paintConfirmWindow"
                          : c.window == std::string("brakeColorWindow") ? "brakeColorConfirmWindow"
                          : c.window == std::string("rimColorWindow")   ? "rimColorConfirmWindow"
                          : c.window == std::string("glassColorWindow") ? "glassColorConfirmWindow"
                                                                        : "glowConfirmWindow") +
              " Yes");
        balance -= c.price;
        EXPECT_EQ(gm->currency, balance);
        EXPECT_EQ(keys::Currency.Get(), balance);
        EXPECT_FALSE(Active(c.window));
        EXPECT_TRUE(Active("garageWindow"));
        for (int k = 0; k < 4; ++k) {
            if (c.keys[k]) {
                EXPECT_NEAR((*c.keys[k])(0).Get(), picked[k], 1e-4f);
            }
        }
        EXPECT_NEAR(c.shown().g, 0.4f, 1e-4f);
    }
    // This is the light on the race car, a separate object from the garage light the glow row
    // reads. Its alpha is 0.1, not a picked value, as the glow has no alpha slider.
    EXPECT_EQ(PlayableVehicles::Shared().carGlowLight[0]->startColor, (engine::Color{0.2f, 0.4f, 0.6f, 0.1f}))
        << "the race car's glow takes the bought colour";
    EXPECT_NEAR(pv.brakeMaterial[0]->color.r, 0.2f, 1e-4f) << "the glass purchase leaves the brakes alone";
}

// Backing out goes one window at a time: No returns to the colour window with the 0.3 red still
// previewed, and nothing is paid.
TEST_F(CustomiseTest, DecliningClosesOnlyTheConfirmation) {
    Press("Option Paint");
    SliderNamed("redSlider")->SetValue(0.3f);
    Frames(1);
    Press("paintWindow Buy");
    ASSERT_TRUE(Active("paintConfirmWindow"));
    Press("paintConfirmWindow No");
    EXPECT_FALSE(Active("paintConfirmWindow"));
    EXPECT_TRUE(Active("paintWindow"));
    EXPECT_NEAR(PlayableVehicles::Shared().carMaterial[0]->color.r, 0.3f, 1e-4f) << "the preview stays";
    EXPECT_EQ(gm->currency, 15000);
}

// Each row sets its own cash and level, so none depends on the one before. The price is 1,200:
// 5,000 leaves 3,800, exactly 1,200 is enough and leaves 0, and 1,199 is refused.
TEST_F(CustomiseTest, UpgradesByBalanceAndLevel) {
    struct Case {
        int cash, level;
        bool confirms;
        int levelAfter, cashAfter;
        bool buttonAfter;
    };
    const Case cases[] = {
        {5000, 0, true, 1, 3800, true},
        {5000, 8, true, 9, 3800, false}, // the top: the button goes
        {1199, 3, false, 3, 1199, true}, // one short: no confirmation, the offer still shows
        {1200, 3, true, 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cash " << c.cash << " level " << c.level);
        gm->currency = c.cash;
        PlayableVehicles::Shared().topSpeedLevel[0] = c.level;
        // Called after the direct writes so that the garage takes up the new level before the
        // upgrade window is used.
        gm->UpdateCar();
        Press("Option Upgrades");
        Press("upgradeTopSpeedButton");
        // Checked in the refused row too: the offer text is filled in even when the confirmation
        // stays shut.
        EXPECT_EQ(TextOf(gm->uI.upgradeConfirmText), "Upgrade Top Speed\nfor\n$1,200");
        EXPECT_EQ(Active("upgradesConfirmWindow"), c.confirms);
        if (c.confirms) Press("upgradesConfirmWindow Yes");
        EXPECT_EQ(PlayableVehicles::Shared().topSpeedLevel[0], c.levelAfter);
        EXPECT_EQ(gm->currency, c.cashAfter);
        EXPECT_EQ(gm->uI.upgradeTopSpeedButton->activeSelf(), c.buttonAfter);
        EXPECT_EQ(gm->uI.topSpeedSlider->value(), static_cast<float>(c.levelAfter));
        // Skipped when nothing was bought, since the key can still hold an earlier purchase: the
        // third row sets level 3 in the record after the second row stored 9.
        if (c.confirms) {
            EXPECT_EQ(keys::CarTopSpeedLevel(0).Get(), c.levelAfter);
        }
        Press("Upgrades Close");
    }
    EXPECT_EQ(PlayableVehicles::Shared().torqueLevel[0], 0) << "the kinds are independent";
}

TEST_F(CustomiseTest, AConfirmationNeverBuysWhatItDidNotOffer) {
    // An affordable offer opens the confirmation; an unaffordable one replaces it and closes it.
    gm->currency = 1000;
    Press("Option Upgrades");
    Press("upgradeSteerSensitivityButton"); // 700
    ASSERT_TRUE(Active("upgradesConfirmWindow"));
    Press("upgradeTopSpeedButton"); // 1,200
    EXPECT_FALSE(Active("upgradesConfirmWindow"));
    // Called directly because the window with the Yes button is closed. An unchanged 1,000 shows
    // that neither the 700 offer nor the 1,200 one was charged.
    gm->Button_AcceptUpgrade(); // a stale accept
    EXPECT_EQ(gm->currency, 1000);
    EXPECT_EQ(PlayableVehicles::Shared().topSpeedLevel[0], 0);
    Press("Upgrades Close");

    // The car confirmation belongs to the car it was opened for.
    gm->currency = 50000;
    // Car 1 costs 8,000 and car 2 costs 20,000. The 50,000 covers either, so a refusal below
    // cannot come from lack of money.
    Press("nextCarButton");
    Press("buyCarButton");
    ASSERT_TRUE(Active("carConfirmWindow"));
    Press("nextCarButton");
    EXPECT_FALSE(Active("carConfirmWindow"));
    gm->AcceptPurchase();
    EXPECT_EQ(gm->currency, 50000);
    EXPECT_FALSE(PlayableVehicles::Shared().carUnlocked[2]);

    // A car already owned is never paid twice.
    Press("previousCarButton");
    Press("buyCarButton");
    Press("carConfirmWindow Yes");
    EXPECT_EQ(gm->currency, 42000);
    gm->uI.carConfirmWindow->SetActive(true); // as if it stayed open
    // The first purchase left 50,000 - 8,000 = 42,000; a second charge for the same car would
    // leave 34,000.
    gm->AcceptPurchase();
    EXPECT_EQ(gm->currency, 42000);
}

// Follows two numbers that part when the car on show is not owned: the one being browsed, in gm
// and the shared record, and the stored race car, which moves only to an owned car.
TEST_F(CustomiseTest, BrowsingAndBuyingCars) {
    Press("previousCarButton");
    EXPECT_EQ(gm->vehicleNumber, 3) << "before car 0 comes the last";
    Press("nextCarButton");
    EXPECT_EQ(gm->vehicleNumber, 0) << "after the last comes car 0";
    Press("nextCarButton");
    EXPECT_EQ(TextOf(gm->uI.carNameText), "Vega Spyder");
    EXPECT_EQ(TextOf(gm->uI.selectCarText), "$8,000");
    EXPECT_TRUE(Active("buyCarButton"));
    EXPECT_FALSE(Active("unlockedVehicleOptions"));
    EXPECT_EQ(keys::VehicleNumber.Get(), 0) << "a car not owned is not the race car";
    EXPECT_EQ(PlayableVehicles::Shared().currentVehicleNumber, 1);
    EXPECT_TRUE(gm->sceneCarModel[1]->activeSelf());
    EXPECT_FALSE(gm->sceneCarModel[0]->activeSelf());

    Press("buyCarButton");
    EXPECT_EQ(TextOf(gm->uI.buyCarText), "Buy Vega Spyder\nfor\n$8,000");
    Press("carConfirmWindow Yes");
    EXPECT_EQ(gm->currency, 7000);
    EXPECT_EQ(keys::CarUnlocked(1).Get(), 1);
    EXPECT_EQ(keys::VehicleNumber.Get(), 1) << "a bought car is the race car at once";
    EXPECT_TRUE(Active("unlockedVehicleOptions"));
    EXPECT_FALSE(Active("buyCarButton"));

    // The 7,000 left after the first purchase is short of the price, so no confirmation opens and
    // car 2 stays unowned for the return to the menu.
    Press("nextCarButton"); // 20,000: too dear
    Press("buyCarButton");
    EXPECT_FALSE(Active("carConfirmWindow"));
    // Back to the menu on a car not owned shows car 0 again; the race car stays the last one owned.
    Press("Menu Button");
    EXPECT_EQ(gm->vehicleNumber, 0);
    EXPECT_TRUE(gm->sceneCarModel[0]->activeSelf());
    EXPECT_EQ(keys::VehicleNumber.Get(), 1);
}

TEST_F(CustomiseTest, ACarTheDesignerGivesStaysShownOnTheWayToTheMenu) {
    PlayableVehicles::Shared().carUnlocked[2] = true; // owned by the record, no stored purchase
    Press("nextCarButton");
    Press("nextCarButton");
    Press("Menu Button");
    // The counterpart of the browsing test, where leaving on the same car 2 unowned went back to
    // car 0: here the ownership flag in the record is enough to keep it on show.
    EXPECT_EQ(gm->vehicleNumber, 2);
    EXPECT_TRUE(gm->sceneCarModel[2]->activeSelf());
}

} // namespace
} // namespace racing::testing
