// The shops on the real farm scene: which vehicle and machine open which screen or pop-up, when a
// shop is armed again, the harvest sale, the coin converter and machine buying, and a bad shops
// file. Vehicles are put where each case needs them; the driving runs are ShopsPlaythroughTest.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "farm/map/MapController.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "farm/machinery/ComingDirection.h"
#include "farm/machinery/MachineJob.h"
#include "farm/market/InventoryScript.h"
#include "farm/market/Shop.h"
#include "farm/market/ShopFunctionality.h"
#include "farm/market/ShopsManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/FarmScene.h"
#include "scenes/FarmShops.h"
#include "tests/farm/FarmTestWorld.h"
#include "tests/support/LogLines.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;
using nlohmann::json;

// One farm per case, with the process-wide values reset before it.
class Farm {
public:
    // ResetProcess has to run before the world is made: the keys and static members outlive a
    // World, so a farm loaded first could start from the previous case's values.
    Farm() {
        testing::ResetProcess();
        world = std::make_unique<engine::World>();
        RegisterFarmScenes(*world);
        world->LoadScene(kFarmSceneIndex);
        // The scene gets two frames to settle before the GameManager is looked up and a case
        // begins to change anything.
        world->StepFrames(2, 0.02f);
        gm = world->FindObjectOfType<GameManager>();
    }
    void Seconds(double s) { world->StepSeconds(s, 0.02f); }
    Shop* ShopNamed(const std::string& name) const {
        GameObject* go = world->Find(name);
        return go ? go->GetComponent<Shop>() : nullptr;
    }
    // The screen is reached through its Shop's ShopUi and not by name, because the tests use
    // World::Find to ask whether a screen is showing. This way a case can get hold of a screen
    // that is still closed.
    ShopFunctionality* Screen(const std::string& shop) const {
        Shop* s = ShopNamed(shop);
        return s && s->ShopUi ? s->ShopUi->GetComponent<ShopFunctionality>() : nullptr;
    }
    // A vehicle put down at a place, standing still.
    void Put(engine::VehicleController* v, Vector3 at) {
        // The body keeps its velocity when the transform is moved, so it is cleared, or the
        // vehicle could roll on out of the spot. The three frames afterwards give the zones time
        // to notice the vehicle, which is why callers can check the result right after Put.
        v->transform()->SetPosition(at);
        if (auto* body = v->GetComponent<engine::Rigidbody>()) body->velocity = Vector3::zero();
        world->StepFrames(3, 0.02f);
    }
    // The text is read from Shop0's PopUp whichever zone was entered, so the SeedShed case relies
    // on the shops sharing one pop-up. The chain is dereferenced without checks and suits only a
    // farm that has loaded.
    std::string PopUpMessage() const {
        GameObject* popUp = ShopNamed("Shop0")->PopUp.get();
        return layout::PopUpTextsOf(popUp)->transform()->Find("mesg")->gameObject()->GetComponent<engine::Text>()->text;
    }
    // Gives null when the object is not found or has no Text. Most callers dereference the result
    // at once, so the screen holding the label must be open first.
    engine::Text* Label(const std::string& name) const {
        GameObject* go = world->Find(name);
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
    bool Press(const std::string& name) const { return testing::PressButton(*world, name); }

    std::unique_ptr<engine::World> world;
    GameManager* gm = nullptr;
};

class ShopsTest : public testing::FarmTest {};

// The middle of each zone, as laid out in data/farm.json.
Vector3 Middle(const std::string& zone) {
    if (zone == "Shop0") return {200, 0.3f, 425};
    if (zone == "Shop1") return {560, 0.3f, 425};
    if (zone == "Shop2") return {720, 0.3f, 425};
    if (zone == "MachineShop") return {470, 0.3f, 425};
    if (zone == "SeedShed") return {425, 0.3f, 505};
    // Any other name ends up here, at the selling point. A mistyped zone name therefore gives no
    // error but puts the vehicle in the wrong place.
    return {460, 0.3f, 590};
}

// Each row drives one vehicle into one zone and compares the screen, the pop-up, the arming, the
// marker and the freeze. In this table a shop is disarmed exactly when it opened a screen; a
// pop-up or no answer leaves it armed.
TEST_F(ShopsTest, EachZoneAnswersTheVehicleAndMachineThatDriveIn) {
    const std::string seeds = "Please attach seeder to buy seeds from shop!";
    const std::string shed = "Please attach seeder to access seeds from storage area!";
    struct Case {
        const char* vehicle; // "tractor" or "harvester"
        const char* machine; // stored as attached: "" none
        const char* zone;
        bool mapOpen;
        const char* screen; // shown afterwards, "" none
        std::string popUp;  // its message, "" none
        bool armed;         // afterwards
    } cases[] = {
        {"tractor", "", "Shop0", false, "", seeds, true},
        {"tractor", "plowing", "Shop2", false, "", seeds, true},
        {"tractor", "seeding", "Shop1", false, "SeedShopScreen", "", false},
        {"tractor", "", "MachineShop", false, "MachineShopScreen", "", false},
        {"tractor", "seeding", "MachineShop", false, "MachineShopScreen", "", false},
        {"tractor", "spraying", "SeedShed", false, "", shed, true},
        {"tractor", "seeding", "SeedShed", false, "ShedScreen", "", false},
        {"tractor", "seeding", "Shop0", true, "", "", true},
        {"tractor", "", "MachineShop", true, "", "", true},
        {"harvester", "", "MachineShop", false, "", "", true},
        {"harvester", "", "Shop0", false, "", "", true},
    };
    // Each row gets its own Farm, so the keys, the map flag and the freeze left by one row are
    // reset before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vehicle) + " with \"" + c.machine + "\" into " + c.zone + (c.mapOpen ? ", map open" : ""));
        Farm farm;
        ASSERT_NE(farm.gm, nullptr);
        // Only the stored keys say that a machine is attached; nothing is hitched to the tractor.
        // They must be set before Put, since the shop answers during the frames Put steps.
        if (*c.machine) {
            keys::MachineAttached.Set(1);
            keys::MachineName.Set(c.machine);
        }
        // The farm's own map says it is open (without its brake, which would freeze play).
        if (c.mapOpen) MapController::IsMapOn = true;
        Shop* shop = farm.ShopNamed(c.zone);
        ASSERT_NE(shop, nullptr);
        // Checked before the drive so that a shop found unarmed afterwards was disarmed by this
        // visit.
        ASSERT_TRUE(shop->Armed());
        engine::VehicleController* v = std::string(c.vehicle) == "tractor" ? farm.gm->ChosenTractor() : farm.gm->Harvester();
        farm.Put(v, Middle(c.zone));
        // All four screens are checked, so a row also fails when a wrong screen opens beside the
        // right one. An empty c.screen matches none of the names and requires all four to be
        // closed.
        for (const char* screen : {"SeedShopScreen", "MachineShopScreen", "ShedScreen", "SaleScreen"})
            EXPECT_EQ(farm.world->Find(screen) != nullptr, c.screen == std::string(screen)) << screen;
        GameObject* popUp = shop->PopUp.get();
        EXPECT_EQ(popUp->activeSelf(), !c.popUp.empty());
        if (!c.popUp.empty()) { EXPECT_EQ(farm.PopUpMessage(), c.popUp); }
        EXPECT_EQ(shop->Armed(), c.armed);
        EXPECT_EQ(layout::ShopMarkerOf(shop->gameObject())->activeSelf(), c.armed) << "the marker goes with it";
        // Play is frozen while either a screen or a pop-up is up. With the map open neither
        // appears, and since IsMapOn was set by hand the freeze stays off.
        EXPECT_EQ(GameManager::FreezeGamePlay, *c.screen || !c.popUp.empty());
        // Object names count from 0 and titles from 1, so Shop1 must show SHOP 2.
        if (std::string(c.screen) == "SeedShopScreen") {
            EXPECT_EQ(farm.Screen(c.zone)->ShopTitleText->text, "SHOP 2");
        }
    }
}

TEST_F(ShopsTest, AShopIsArmedAgainOnlyOnceTheVehicleHasLeftIt) {
    Farm farm;
    Shop* shop = farm.ShopNamed("MachineShop");
    engine::VehicleController* tractor = farm.gm->ChosenTractor();
    farm.Put(tractor, Middle("MachineShop"));
    ASSERT_NE(farm.world->Find("MachineShopScreen"), nullptr);
    ASSERT_TRUE(farm.Press("MachineShopScreenClose"));
    // Standing in the 16 x 12 m zone, farther than 5 m from its middle: the screen stays closed.
    farm.Put(tractor, {477, 0.3f, 428});
    // The spot is 7 m and 3 m off the middle, about 7.6 m away, yet inside the half sizes of 8 m
    // and 6 m. A shop that measured plain distance would wrongly arm again here during the long
    // wait.
    farm.Seconds(30);
    EXPECT_EQ(farm.world->Find("MachineShopScreen"), nullptr);
    EXPECT_FALSE(shop->Armed());
    // The zone ends at z = 431, so this is 3 m past its edge and 440 below is 9 m past it. The two
    // places bracket the margin without fixing its exact width.
    farm.Put(tractor, {470, 0.3f, 434}); // just outside, within the margin
    // This wait is longer than the 1.5 s that is enough farther out, so a shop still unarmed here
    // is held back by the distance and not by too little time.
    farm.Seconds(2);
    EXPECT_FALSE(shop->Armed());
    farm.Put(tractor, {470, 0.3f, 440});
    farm.Seconds(1.5);
    EXPECT_TRUE(shop->Armed());
    farm.Put(tractor, Middle("MachineShop"));
    EXPECT_NE(farm.world->Find("MachineShopScreen"), nullptr) << "and opens again on the next visit";
}

// The pipe has to swing towards the selling point, so its parameter depends on both the side
// passed and the travel direction: right with 1 gives PlayRight, while right with -1 gives
// PlayLeft. A full tank without a side passed starts no sale.
TEST_F(ShopsTest, TheSalePaysOnceForAFullHarvesterFromEitherSide) {
    struct Case {
        bool full;
        const char* side; // side trigger passed on the way in: "RightSide", "LeftSide" or "" none
        int direction;    // the harvester's travel direction
        const char* pipe; // the pipe's parameter while unloading, "" none
        bool paid;
    } cases[] = {
        {true, "RightSide", 1, "PlayRight", true},
        {true, "LeftSide", 1, "PlayLeft", true},
        {true, "RightSide", -1, "PlayLeft", true},
        {false, "RightSide", 1, "", false},
        {true, "", 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.full ? "full" : "empty") + " from \"" + c.side + "\" direction " + std::to_string(c.direction));
        Farm farm;
        // The selling point is armed by the full tank and not by a vehicle leaving. The key is set
        // first and 1.5 s are stepped so that the shop can take it up.
        keys::HarvestorIsFull.Set(c.full);
        farm.Seconds(1.5);
        Shop* selling = farm.ShopNamed("SellingPoint");
        EXPECT_EQ(selling->Armed(), c.full);
        engine::VehicleController* harvester = farm.gm->Harvester();
        harvester->direction = c.direction;
        // The side triggers lie 12 m to either side of the middle at x = 460, the right one at the
        // larger x. This stop must come before the one in the middle, and the direction must
        // already be set.
        if (*c.side) farm.Put(harvester, {std::string(c.side) == "RightSide" ? 472.f : 448.f, 0.3f, 590});
        farm.Put(harvester, Middle("SellingPoint"));
        auto* pipe = farm.world->FindWithTag(tags::HarvesterPipe)->GetComponent<engine::Animator>();
        for (const char* p : {"PlayLeft", "PlayRight"}) EXPECT_EQ(pipe->GetBool(p), c.pipe == std::string(p)) << p;
        // At this moment the sale has only started; the coins and XP are checked after the wait
        // below.
        EXPECT_EQ(selling->SalePending(), c.paid);
        // Turned round before the end: the parameter set at the start is the one put back.
        harvester->direction = -c.direction;
        // Long enough for the unloading to run out and the payment to be made, so that everything
        // below sees the finished sale.
        farm.Seconds(16);
        EXPECT_EQ(ShopsManager::TotalGC().Get(), c.paid ? 99 : 0);
        // Coins from a sale count as earned, so the lifetime tally rises with the balance.
        EXPECT_EQ(keys::Lifetime(ShopsManager::TotalGCKey).Get(), c.paid ? 99 : 0);
        EXPECT_EQ(keys::TotalXP.Get(), c.paid ? 25 : 0);
        EXPECT_EQ(farm.world->Find("SaleScreen") != nullptr, c.paid);
        // The payment also empties the tank. The sale screen is closed here so that the half
        // minute below is spent in the zone with play going on.
        if (c.paid) {
            EXPECT_EQ(farm.Label("GCEarned")->text, "99");
            EXPECT_EQ(farm.Label("TotalGCEarned")->text, "99");
            EXPECT_FALSE(keys::HarvestorIsFull.Get());
            ASSERT_TRUE(farm.Press("SaleOkButton"));
        }
        EXPECT_FALSE(pipe->GetBool("PlayLeft"));
        EXPECT_FALSE(pipe->GetBool("PlayRight"));
        // Lingering in the zone for half a minute more pays nothing again.
        farm.Seconds(30);
        EXPECT_EQ(ShopsManager::TotalGC().Get(), c.paid ? 99 : 0);
        EXPECT_EQ(keys::TotalXP.Get(), c.paid ? 25 : 0);
    }
}

// The tank is looked at again when the unloading ends, so a sale that began properly still pays
// nothing if the harvester is no longer full by then.
TEST_F(ShopsTest, ASaleEndsWithoutPayWhenTheTankWasEmptiedMeanwhile) {
    Farm farm;
    keys::HarvestorIsFull.Set(true);
    farm.Seconds(1.5);
    engine::VehicleController* harvester = farm.gm->Harvester();
    farm.Put(harvester, {472, 0.3f, 590});
    farm.Put(harvester, Middle("SellingPoint"));
    // Makes sure that a sale is really under way; otherwise the zero balances below would also
    // hold for one that never began.
    ASSERT_TRUE(farm.ShopNamed("SellingPoint")->SalePending());
    keys::HarvestorIsFull.Set(false);
    farm.Seconds(16);
    EXPECT_EQ(ShopsManager::TotalGC().Get(), 0);
    EXPECT_EQ(keys::TotalXP.Get(), 0);
    EXPECT_TRUE(farm.gm->TractorControls->activeSelf()) << "the controls come back all the same";
}

// The machine screen opened with the given balances.
ShopFunctionality* OpenMachineScreen(Farm& farm, int cash, int gc, int sc) {
    // The balances go in before the screen is activated, because opening it sets the amounts to
    // convert to the whole balances. The screen is switched on directly, with no vehicle and no
    // Shop involved.
    ShopsManager::TotalCash().Set(cash);
    ShopsManager::TotalGC().Set(gc);
    ShopsManager::TotalSC().Set(sc);
    ShopFunctionality* screen = farm.Screen("MachineShop");
    screen->gameObject()->SetActive(true);
    return screen;
}

// The rows fix the rates at 999 cash for a gold coin and 99 for a silver one: 3 gold coins give
// 2997 and 10 silver coins give 990.
TEST_F(ShopsTest, TheConverterPaysItsRatesAndNeverMoreThanTheWalletHolds) {
    struct Case {
        const char* what;
        int cash, gc, sc;
        bool gold;
        int steps;       // minus steps before converting
        int storedCoins; // the coin balance changed behind the screen's back; -1 leaves it
        int cashAfter, gcAfter, scAfter;
        int earned; // added to the lifetime tally
    } cases[] = {
        {"3 gold coins", 0, 3, 0, true, 0, -1, 2997, 0, 0, 2997},
        {"10 silver coins", 5, 0, 10, false, 0, -1, 995, 0, 0, 990},
        {"nothing to convert", 7, 0, 0, false, 0, -1, 7, 0, 0, 0},
        {"two steps down", 0, 5, 4, true, 2, -1, 2997, 2, 4, 2997},
        {"a balance spent meanwhile", 10, 5, 0, true, 0, 2, 10, 2, 0, 0},
        {"cash at the limit", INT_MAX - 10, 1000, 0, true, 0, -1, INT_MAX, 0, 0, 999000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Farm farm;
        ShopFunctionality* screen = OpenMachineScreen(farm, c.cash, c.gc, c.sc);
        // Passing false steps down. Two steps from 5 leave 3 to convert, so 3 x 999 = 2997 is paid
        // and 2 gold coins remain.
        for (int i = 0; i < c.steps; ++i) screen->PlusMinuGoldCoins(false);
        // Only the stored balance changes; the screen still means to convert 5 coins. With 2 left
        // the whole conversion is refused, rather than cut down to 2.
        if (c.storedCoins >= 0) ShopsManager::TotalGC().Set(c.storedCoins);
        // Taken just before the conversion, so the check below measures what this conversion alone
        // added.
        const int lifetime = keys::Lifetime(ShopsManager::TotalCashKey).Get();
        screen->ConvertCurrency(c.gold);
        EXPECT_EQ(ShopsManager::TotalCash().Get(), c.cashAfter);
        EXPECT_EQ(ShopsManager::TotalGC().Get(), c.gcAfter);
        EXPECT_EQ(ShopsManager::TotalSC().Get(), c.scAfter);
        EXPECT_EQ(ShopsManager::TotalCashAmount, c.cashAfter) << "the mirror follows";
        // In the limit row cash can rise by only 10 before it reaches INT_MAX, yet the tally still
        // grows by the full 1000 x 999 = 999000 and all the coins are spent.
        EXPECT_EQ(keys::Lifetime(ShopsManager::TotalCashKey).Get() - lifetime, c.earned);
        // The sound is tied to cash having changed, so a refused or empty conversion stays silent.
        EXPECT_EQ(screen->ConversionSound->isPlaying(), c.cashAfter != c.cash);
        // Both amounts start again at the whole balances.
        EXPECT_EQ(screen->GCCoinsForConversionText->text, std::to_string(c.gcAfter));
        EXPECT_EQ(screen->SCCoinsForConversionText->text, std::to_string(c.scAfter));
        EXPECT_EQ(screen->HeaderTotalCash->text, std::to_string(c.cashAfter));
    }
    Farm farm;
    // 3000000 x 999 is 2997000000, above the largest int of 2147483647. The prediction must stop
    // at that limit and not wrap round to a negative number.
    ShopFunctionality* screen = OpenMachineScreen(farm, 0, 3000000, 0);
    EXPECT_EQ(screen->PredictedGCCash, INT_MAX) << "3 million gold coins are more cash than counts";
}

TEST_F(ShopsTest, HeldButtonsStepOncePerFrameAndSoundTheLimitOncePerHold) {
    Farm farm;
    ShopFunctionality* screen = OpenMachineScreen(farm, 0, 4, 6);
    // This object is active while a held button is stepping and is switched off when a limit is
    // reached, so its state tells whether the limit has been sounded for the current hold.
    GameObject* pressing = screen->PressingSound->gameObject();
    // One press starts the hold and each frame then takes one step, so two frames bring 4 down to
    // 2.
    screen->GoldMinusPlusPressed(false);
    farm.world->StepFrames(2, 0.02f);
    EXPECT_EQ(screen->GCCoinsForConversion, 2);
    // Only the first of these ten frames can still step, from 2 to 1; the others push against the
    // lower limit.
    farm.world->StepFrames(10, 0.02f);
    EXPECT_EQ(screen->GCCoinsForConversion, 1) << "never below one";
    EXPECT_EQ(screen->PredictedGCCashText->text, "999");
    EXPECT_TRUE(screen->ReachedLimit->isPlaying());
    EXPECT_FALSE(pressing->activeSelf()) << "so the limit sounds once for this hold";
    // Stopped by hand so that a second start during the next five frames, with the button still
    // held, would show up as playing.
    screen->ReachedLimit->Stop();
    farm.world->StepFrames(5, 0.02f);
    EXPECT_FALSE(screen->ReachedLimit->isPlaying());

    // Silver held while gold is: silver steps; letting go of silver leaves gold held.
    screen->SliverMinusPlusPressed(false);
    // Three frames take silver from 6 to 3 while gold keeps its 1.
    farm.world->StepFrames(3, 0.02f);
    EXPECT_EQ(screen->SCCoinsForConversion, 3);
    EXPECT_EQ(screen->GCCoinsForConversion, 1);
    screen->SliverMinusPlusReleased(false);
    // The pressing object must be active again, since the gold button is still down after silver
    // is let go.
    EXPECT_TRUE(pressing->activeSelf());
    EXPECT_TRUE(screen->GCPressed);
    screen->GoldMinusPlusReleased(false);

    // A new hold up to the whole balance sounds the limit again.
    screen->GoldMinusPlusPressed(true);
    farm.world->StepFrames(8, 0.02f);
    EXPECT_EQ(screen->GCCoinsForConversion, 4);
    EXPECT_TRUE(screen->ReachedLimit->isPlaying());
    EXPECT_FALSE(pressing->activeSelf());
    screen->GoldMinusPlusReleased(true);
    EXPECT_FALSE(screen->GCPressed);
    EXPECT_FALSE(screen->GCPlus);
}

// The cash in the rows gives the prices: 9000 for the seeder and 20000 - 1000 = 19000 for the
// harvester. A purchase gives 12 XP, and a refused one changes neither cash nor XP.
TEST_F(ShopsTest, MachinesAreBoughtOnceAtTheirOwnPrice) {
    struct Case {
        const char* what;
        const char* button;
        int cash;
        const char* chosenIcon;  // MachineSelected before the press, "" none
        const char* priceText;   // the card's price label as shown, "" as built
        int cashAfter, xp;
        const char* popUp;
        const char* job; // whose ownership key is 1 afterwards, "" none new
    } cases[] = {
        {"seeder at its price", "BuySeederButton", 9000, "", "", 0, 12, "PurchasedPopUp", "seeding"},
        {"one short", "BuySeederButton", 8999, "", "", 8999, 0, "NotEnoughCashPopUp", ""},
        {"harvester", "BuyHarvesterButton", 20000, "", "", 1000, 12, "PurchasedPopUp", "harvesting"},
        {"the icon chosen last does not matter", "BuySeederButton", 20000, "harvestor", "", 11000, 12,
         "PurchasedPopUp", "seeding"},
        {"a price that is no number", "BuySprayerButton", 20000, "", "14k", 20000, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Farm farm;
        ShopFunctionality* screen = OpenMachineScreen(farm, c.cash, 0, 0);
        // Choosing another machine's icon first shows that the price and the machine come from the
        // pressed button's own card: 20000 - 9000 leaves 11000 although the harvester was chosen.
        if (*c.chosenIcon) screen->MachineSelected(c.chosenIcon);
        // The price is read from the label's text at the moment of buying, so text that is no
        // whole number must buy nothing. No pop-up is expected then either.
        if (*c.priceText) farm.Label("SprayerCardPrice")->text = c.priceText;
        ASSERT_TRUE(farm.Press(c.button));
        EXPECT_EQ(ShopsManager::TotalCash().Get(), c.cashAfter);
        EXPECT_EQ(keys::TotalXP.Get(), c.xp);
        for (const char* popUp : {"PurchasedPopUp", "NotEnoughCashPopUp", "AlreadyPurchasedPopUp"})
            EXPECT_EQ(farm.world->Find(popUp) != nullptr, c.popUp == std::string(popUp)) << popUp;
        for (const char* job : {"seeding", "spraying", "harvesting"})
            EXPECT_EQ(keys::MachineBought(job).Get(), c.job == std::string(job) ? 1 : 0) << job;
        // Owning the harvester is what brings up the button for switching vehicles; buying a
        // seeder must not.
        EXPECT_EQ(farm.gm->SwitchingButton->activeSelf(), c.job == std::string("harvesting"));
        if (std::string(c.job) == "harvesting") {
            EXPECT_EQ(farm.Label("HarvesterCardStatus")->text, "OWNED");
            EXPECT_EQ(farm.world->Find("BuyHarvesterButton"), nullptr);
        }
    }
}

TEST_F(ShopsTest, AnOwnedMachineIsMarkedAndNeverPaidForAgain) {
    Farm farm;
    // Set before the screen opens, which is when the cards are marked as owned.
    keys::MachineBought("spraying").Set(1);
    ShopFunctionality* screen = OpenMachineScreen(farm, 50000, 0, 0);
    EXPECT_EQ(farm.Label("SprayerCardStatus")->text, "OWNED");
    EXPECT_EQ(farm.world->Find("BuySprayerButton"), nullptr);
    EXPECT_EQ(farm.Label("SeederCardStatus")->text, "FOR SALE");
    // Its price label reaching the screen another way still buys nothing.
    screen->MachineBuying(farm.Label("SprayerCardPrice"));
    EXPECT_EQ(ShopsManager::TotalCash().Get(), 50000);
    EXPECT_EQ(keys::TotalXP.Get(), 0);
    EXPECT_NE(farm.world->Find("AlreadyPurchasedPopUp"), nullptr);
    // A missing label is ignored and costs nothing.
    screen->MachineBuying(nullptr);
    EXPECT_EQ(ShopsManager::TotalCash().Get(), 50000);
}


// The seed screen opened at a shop with the given cash and seeder load.
ShopFunctionality* OpenSeedScreen(Farm& farm, int cash, const std::string& load, int shop) {
    // Cash and load are stored first because RegisterShop looks at the seeder to pick the seed and
    // set the buttons. The tests use the one screen reached through Shop0 for any shop; the number
    // passed, counted from 1, decides which shop it stands for.
    ShopsManager::TotalCash().Set(cash);
    keys::CropInSeeder.Set(load);
    ShopFunctionality* screen = farm.Screen("Shop0");
    screen->gameObject()->SetActive(true);
    screen->RegisterShop(shop);
    return screen;
}

// The shop number counts from 1 and the price row from 0. The seed must be one PricesOf knows,
// since its result is dereferenced unchecked.
int PriceAt(ShopFunctionality* screen, const std::string& seed, int shop) {
    return (*screen->Shops->PricesOf(seed))[static_cast<size_t>(shop - 1)];
}

// A stored seeder load of no crop (a damaged save) is named in the log cut and escaped, and
// nothing is bought over it.
TEST_F(ShopsTest, AStoredSeederLoadReachesTheLogCutAndEscaped) {
    Farm farm;
    // The escape sequence and the line break try the escaping, and the 1048576 letters after them
    // try the cutting.
    const std::string hostile = "\x1b[2J\n" + std::string(1 << 20, 'c');
    ShopFunctionality* screen = OpenSeedScreen(farm, 5000, hostile, 1);
    screen->SeedSelected("corn");
    std::vector<std::string> lines;
    {
        // The capture lasts only for this block, so its lines are copied out before it ends and
        // are checked afterwards.
        log_lines::Capture log(true);
        screen->BuyingSeed(screen->shopsPrices[0].get());
        lines = log.lines;
    }
    EXPECT_TRUE(log_lines::AllTame(lines));
    EXPECT_EQ(ShopsManager::TotalCash().Get(), 5000);
    // The damaged load is left as it was, neither cleared nor replaced by the corn that was asked
    // for.
    EXPECT_EQ(keys::CropInSeeder.Get(), hostile);
}

TEST_F(ShopsTest, SeedsAreBoughtIntoAnEmptySeederAndSoldBackAtTheShopsPrice) {
    struct Case {
        const char* what;
        int cashLessPrice; // cash is the price plus this; -1000000 for a fixed 5000
        const char* load;
        const char* chosen;
        int shop;
        bool sell;
        const char* priceText; // shown instead of the price, "" the price
        int cashChange;        // in prices: -1 paid, +1 refunded, 0 none
        const char* loadAfter;
        const char* popUp;
    } cases[] = {
        {"one short", -1, "", "corn", 1, false, "", 0, "", "NotEnoughCashPopUp"},
        {"exactly the price", 0, "", "corn", 1, false, "", -1, "corn", "PurchasedPopUp"},
        {"the crop already loaded", 5000, "corn", "corn", 2, false, "", 0, "corn", "AlreadyPurchasedPopUp"},
        {"another crop loaded", 5000, "wheat", "corn", 2, false, "", 0, "wheat", ""},
        {"a price that is no number", 5000, "", "rice", 3, false, "3O0", 0, "", ""},
        {"sold back", 100, "rice", "rice", 3, true, "", +1, "", ""},
        {"selling what is not loaded", 100, "rice", "wheat", 3, true, "", 0, "rice", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Farm farm;
        ShopFunctionality* screen = farm.Screen("Shop0");
        const int price = PriceAt(screen, c.chosen, c.shop);
        // Prices are drawn and not fixed, so the rows give cash relative to the price: -1 is one
        // short and 0 is exactly enough.
        const int cash = price + c.cashLessPrice;
        OpenSeedScreen(farm, cash, c.load, c.shop);
        // Must follow opening, which makes a choice of its own: the crop in the seeder, or corn
        // when it is empty.
        screen->SeedSelected(c.chosen);
        engine::Text* label = screen->shopsPrices[static_cast<size_t>(c.shop - 1)].get();
        EXPECT_EQ(label->text, std::to_string(price));
        if (*c.priceText) label->text = c.priceText;
        const int lifetime = keys::Lifetime(ShopsManager::TotalCashKey).Get();
        if (c.sell) screen->SellingSeed(label);
        else screen->BuyingSeed(label);
        // A refund is the shop's full price, so the row that starts with the price plus 100 ends
        // with twice the price plus 100.
        EXPECT_EQ(ShopsManager::TotalCash().Get(), cash + c.cashChange * price);
        EXPECT_EQ(keys::Lifetime(ShopsManager::TotalCashKey).Get(), lifetime) << "a refund is not an earning";
        EXPECT_EQ(keys::CropInSeeder.Get(), c.loadAfter);
        for (const char* popUp : {"PurchasedPopUp", "NotEnoughCashPopUp", "AlreadyPurchasedPopUp"})
            EXPECT_EQ(farm.world->Find(popUp) != nullptr, c.popUp == std::string(popUp)) << popUp;
        EXPECT_EQ(screen->HeaderTotalCash->text, std::to_string(ShopsManager::TotalCash().Get()));
        // The seeder shows what it holds: its label and its pile of sacks.
        auto* seeder = farm.gm->seeder->GetComponent<MachineJob>();
        const std::string loadAfter = c.loadAfter;
        EXPECT_EQ(layout::TagLoadOf(seeder->Tag.get())->GetComponent<engine::Text>()->text,
                  loadAfter.empty() ? "Empty" : "Filled With " + loadAfter);
        // A pile is named after its crop with a capital first letter, so corn shows CornLoad. The
        // "-" for an empty seeder matches no pile and requires all of them to be hidden.
        for (const auto& pile : seeder->LoadShown)
            EXPECT_EQ(pile->activeSelf(), pile->name == (loadAfter.empty() ? "-" : std::string(1, char(std::toupper(loadAfter[0]))) + loadAfter.substr(1) + "Load"))
                << pile->name;
        EXPECT_EQ(farm.world->Find("SeederLoaded") != nullptr, loadAfter == c.chosen);
    }
}

TEST_F(ShopsTest, NewPricesShowOnTheOpenScreenAndSellingBackRefundsThem) {
    Farm farm;
    ShopFunctionality* screen = OpenSeedScreen(farm, 5000, "", 1);
    ShopsManager* market = screen->Shops.get();
    // Copied now because UpdatePrices overwrites the row. No seed is chosen here, as an empty
    // seeder already opens on corn.
    const int paid = market->CornPrices[0];
    screen->BuyingSeed(screen->shopsPrices[0].get());
    ASSERT_EQ(ShopsManager::TotalCash().Get(), 5000 - paid);
    market->UpdatePrices();
    // The open screen needs a frame to take over the new prices.
    farm.world->StepFrames(1, 0.02f);
    const int now = market->CornPrices[0];
    EXPECT_EQ(screen->shopsPrices[0]->text, std::to_string(now)) << "the re-draw shows at once";
    ASSERT_TRUE(farm.Press("SellSeedButton1"));
    // The refund follows the price now shown and not the one paid, so buying and selling back can
    // end in a gain or a loss.
    EXPECT_EQ(ShopsManager::TotalCash().Get(), 5000 - paid + now);
    EXPECT_EQ(keys::Lifetime(ShopsManager::TotalCashKey).Get(), 0);
    EXPECT_EQ(keys::CropInSeeder.Get(), "");
    EXPECT_TRUE(farm.world->Find("BuySeedButton1")->GetComponent<engine::Button>()->IsUsable());
}

TEST_F(ShopsTest, OpeningAShopShowsWhatTheSeederHoldsAndOnlyThatShopsButtons) {
    Farm farm;
    ShopFunctionality* screen = OpenSeedScreen(farm, 5000, "wheat", 3);
    EXPECT_EQ(screen->ShopTitleText->text, "SHOP 3");
    // The three labels show the price of the same seed at each of the shops, whichever shop is
    // open.
    for (size_t i = 0; i < screen->shopsPrices.size(); ++i)
        EXPECT_EQ(screen->shopsPrices[i]->text, std::to_string(screen->Shops->WheatPrices[i])) << i;
    const auto& seeds = ShopsManager::SeedNames();
    for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(screen->SeedsHighButtons[i]->activeSelf(), seeds[i] == "wheat") << seeds[i];
    for (int n = 1; n <= 3; ++n) {
        // A loaded seeder blocks buying at all three shops, while selling is offered only at the
        // one that was entered.
        EXPECT_FALSE(screen->GetButtons[static_cast<size_t>(n - 1)]->IsUsable()) << n;
        EXPECT_EQ(screen->SellButtons[static_cast<size_t>(n - 1)]->gameObject()->activeSelf(), n == 3) << n;
    }
    EXPECT_NE(farm.world->Find("SeederLoaded"), nullptr);
    // An empty seeder at shop 1: corn listed and highlighted, only shop 1's buy button usable.
    keys::CropInSeeder.Set("");
    // Registering again is enough to read the seeder's load anew; the screen need not be closed
    // and reopened.
    screen->RegisterShop(1);
    EXPECT_EQ(screen->SeedToBuy, "corn");
    EXPECT_TRUE(screen->SeedsHighButtons[0]->activeSelf());
    EXPECT_TRUE(screen->GetButtons[0]->IsUsable());
    EXPECT_FALSE(screen->GetButtons[1]->IsUsable());
    EXPECT_EQ(farm.world->Find("SeederLoaded"), nullptr);
    // A shop number past the buttons changes no button.
    screen->RegisterShop(7);
    EXPECT_EQ(screen->ShopTitleText->text, "SHOP 7");
    // Shop 1's buy button was usable a moment ago and must be off now, since shop 7 has none of
    // its own.
    for (auto& buy : screen->GetButtons) EXPECT_FALSE(buy->IsUsable());
}

TEST_F(ShopsTest, FreeCashPaidWhileAShopScreenIsOpenShowsInItsHeader) {
    Farm farm;
    ShopFunctionality* screen = OpenSeedScreen(farm, 1000, "", 1);
    farm.gm->GiveFreeCoins();
    // The size of the gift is left open, so the test only requires that cash rose and that the
    // header shows the new balance without reopening.
    EXPECT_GT(ShopsManager::TotalCash().Get(), 1000);
    EXPECT_EQ(screen->HeaderTotalCash->text, std::to_string(ShopsManager::TotalCash().Get()));
}

// A load's size depends on the crop: rice is stored as 4 sacks, corn as 2, and cotton needs 3.
// Loading over another crop first puts that one back, so corn returns as 2 sacks while cotton
// drops from 3 to 0.
TEST_F(ShopsTest, TheShedMovesWholeLoadsBetweenSeederAndShed) {
    using Shed = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* what;
        const char* load;
        Shed shed;
        const char* choose; // chosen after opening, "" as opened
        int move;           // 0 none, 1 into the shed, 2 into the seeder
        const char* chosenOnOpen;
        const char* loadAfter;
        Shed shedAfter;
        const char* text;
    } cases[] = {
        {"rice in the seeder, stored", "rice", {}, "", 1, "rice", "", {{"rice", 4}}, "4 sacks of rice"},
        {"cotton loaded over corn", "corn", {{"cotton", 3}}, "cotton", 2, "corn", "cotton", {{"corn", 2}, {"cotton", 0}},
         "3 sacks of cotton"},
        {"corn comes first", "", {{"corn", 2}, {"wheat", 4}}, "", 0, "corn", "", {{"corn", 2}, {"wheat", 4}}, "2 sacks of corn"},
        {"storing takes what the seeder holds", "corn", {{"cotton", 3}}, "cotton", 1, "corn", "", {{"corn", 2}, {"cotton", 3}},
         "3 sacks of cotton"},
        {"loading needs a whole load", "", {{"wheat", 2}}, "wheat", 2, "wheat", "", {{"wheat", 2}}, "2 sacks of wheat"},
        {"nothing anywhere", "", {}, "", 0, "", "", {}, "INVENTORY IS EMPTY!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Farm farm;
        // The seeder and the shed are filled before the screen opens, because opening picks the
        // seed: the one loaded, or else the first with sacks in the shed.
        keys::CropInSeeder.Set(c.load);
        for (const auto& [seed, sacks] : c.shed) keys::SacksInInventory(seed).Set(sacks);
        GameObject* screen = farm.ShopNamed("SeedShed")->ShopUi.get();
        auto* shed = screen->GetComponent<InventoryScript>();
        screen->SetActive(true);
        EXPECT_EQ(shed->SeedSelectedName, c.chosenOnOpen);
        const auto& seeds = InventoryScript::SeedNames();
        for (size_t i = 0; i < seeds.size(); ++i) {
            // A seed can be chosen if the seeder holds it or the shed has at least one sack, even
            // when that is too little for a whole load.
            bool available = seeds[i] == c.load;
            for (const auto& [seed, sacks] : c.shed) available |= seed == seeds[i] && sacks > 0;
            EXPECT_EQ(shed->SeedsButtons[i]->IsUsable(), available) << seeds[i];
            EXPECT_EQ(layout::HighlightOf(shed->SeedsButtons[i]->gameObject())->activeSelf(), seeds[i] == c.chosenOnOpen)
                << seeds[i] << " highlight";
        }
        // The sack picture is faded when there is no seed to show.
        EXPECT_FLOAT_EQ(shed->SackImage->color.a, *c.chosenOnOpen ? 1.f : 0.4f);
        if (*c.choose) shed->SeedSelected(c.choose);
        // Storing takes what the seeder holds and not the seed chosen on the screen, so with
        // cotton chosen it is the corn that moves.
        if (c.move == 1) shed->AddSacksToShed();
        if (c.move == 2) shed->AddSacksToSeeder();
        EXPECT_EQ(keys::CropInSeeder.Get(), c.loadAfter);
        for (const auto& [seed, sacks] : c.shedAfter) EXPECT_EQ(keys::SacksInInventory(seed).Get(), sacks) << seed;
        // The text counts the seeder's sacks too: after all 3 sacks of cotton are loaded the shed
        // has 0, but the line still says 3.
        EXPECT_EQ(shed->SackOfSeed->text, c.text);
    }
}

json RealData(const std::string& file) {
    std::ifstream in(std::string(TF_SOURCE_DIR) + "/data/" + file);
    return json::parse(in);
}

TEST_F(ShopsTest, BadShopEntriesAreNamed) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tf_shops_data_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* pointer;
        json value; // null: removed
        const char* message;
    } cases[] = {
        {"/machinePrices/seeder", -1, "data/shops.json: machinePrices.seeder: expected a whole number of 0 or more"},
        {"/exchange/cashPerGC", 0, "data/shops.json: exchange.cashPerGC: expected a whole number above 0"},
        {"/sale/seconds", nullptr, "data/shops.json: sale.seconds: missing"},
        {"/interface/rects/PlusButton", nullptr, "data/shops.json: interface.rects.PlusButton: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        // Each row starts from the real, valid file, so the one entry changed here is the only
        // cause of the error.
        json data = RealData("shops.json");
        const json::json_pointer at(c.pointer);
        // The key is erased from its parent object, because assigning null would leave it present
        // and would not test a missing entry.
        if (c.value.is_null()) data[at.parent_pointer()].erase(at.back());
        else data[at] = c.value;
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before LoadShopsData reads it.
        std::ofstream(dir / "shops.json") << data.dump();
        // Stays in place if nothing is thrown, so the check below fails with a readable text.
        std::string error = "(no error)";
        try {
            // DataFile pairs the name used in messages with the path really read, which is why the
            // errors say data/shops.json and not the temporary path.
            LoadShopsData(DataFile("data/shops.json", (dir / "shops.json").string()));
        } catch (const DataError& e) {
            error = e.what();
        }
        // rfind with position 0 tests only the beginning, so a message may go on after the
        // expected part.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    fs::remove_all(dir);
    FarmLayout layout;
    // Four shops are too many for three rows of prices, while six rows pass, so spare rows are
    // allowed.
    layout.shops.resize(4);
    EXPECT_THROW(CheckSeedShops(layout, 3), DataError) << "a seed shop without a row of prices";
    EXPECT_NO_THROW(CheckSeedShops(layout, 6));
}

} // namespace
} // namespace farm
