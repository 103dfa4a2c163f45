// The shops as a player meets them, on the real farm scene with the saved game in a file: plough a
// field for silver coins, drive to the machine shop, convert the coins and buy the seeder, and find
// it still owned after a restart; and a full harvester driven to the selling point, paid once.
// Vehicles drive through their own controls (RouteDriver), never by being put somewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "farm/gameplay/ShopKeys.h"
#include "farm/gameplay/Tags.h"
#include "farm/machinery/MachineJob.h"
#include "farm/market/Shop.h"
#include "farm/market/ShopFunctionality.h"
#include "platform/anim/Animator.h"
#include "platform/engine/PrefStore.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Window.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/app/WindowRun.h"
#include "tests/farm/FarmTestWorld.h"
#include "tests/farm/RouteDriver.h"
#include "tests/support/GameProcess.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using testing::kFrame;
using testing::Leg;
using testing::RouteDriver;

// Where the screens' pictures go, when the run is asked to take them.
const char* ShotFolder() { return std::getenv("TF_SHOPS_SHOTS"); }

class ShopsPlaythrough : public testing::FarmTest {
protected:
    ShopsPlaythrough() : dir(game_process::ScratchFolder("shops_play")), storePath(dir / "prefs.sqlite3") {}
    ~ShopsPlaythrough() override {
        farm_.reset();
        engine::PlayerPrefs::Use(nullptr);
        store_.reset();
        fs::remove_all(dir);
    }

    // The game starting: the store opened from its file, the farm loaded.
    void StartGame() {
        farm_.reset();
        engine::PlayerPrefs::Use(nullptr);
        store_.reset();
        testing::ResetProcess();
        store_ = engine::PrefStore::OpenFile(storePath.string());
        ASSERT_EQ(store_->Path(), storePath.string());
        engine::PlayerPrefs::Use(store_.get());
        farm_ = std::make_unique<engine::World>();
        engine::World& w = *farm_;
        w.GetOrAddSystem<engine::InputSystem>();
        w.services.network = engine::NetworkReachability::NotReachable; // no advert cards over the farm
        scenes::RegisterAllScenes(w);
        w.LoadScene(kFarmSceneIndex);
        w.Step(kFrame);
        w.Step(kFrame);
        gm = w.FindObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    engine::World& W() { return *farm_; }
    void Seconds(double s) { W().StepSeconds(s, kFrame); }
    bool Press(const std::string& name) { return testing::PressButton(W(), name); }
    std::string TextOf(const std::string& name) {
        GameObject* go = W().Find(name);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(none)";
    }
    bool Shown(const std::string& name) {
        GameObject* go = W().Find(name);
        return go && go->activeInHierarchy();
    }
    // The pointer held on a button for some frames, as the hold command does it.
    void Hold(const std::string& name, int frames) {
        auto* rect = W().Find(name)->GetComponent<engine::RectTransform>();
        const engine::Rect r = rect->GetScreenRect();
        engine::Input::SetMousePosition({r.x + r.width / 2, r.y + r.height / 2});
        engine::Input::SetMouseButton(0, true);
        W().StepFrames(frames, kFrame);
        engine::Input::SetMouseButton(0, false);
        W().StepFrames(2, kFrame);
    }
    void Shot(const std::string& file) {
        const char* folder = ShotFolder();
        if (!folder) return;
        std::string error;
        std::unique_ptr<engine::Window> window = engine::Window::Open(W(), {}, error);
        ASSERT_NE(window, nullptr) << error;
        for (int i = 0; i < 3; ++i) {
            window->PumpEvents();
            W().Step(kFrame);
            window->Present();
        }
        fs::create_directories(folder);
        ASSERT_TRUE(window->SaveScreenshot((fs::path(folder) / file).string(), error)) << error;
    }
    // Sets a saved value the way a player or tester would before the game starts.
    void PrefsTool(const std::string& args) {
        const auto r = game_process::Run("prefs --prefs " + storePath.string() + " " + args, dir);
        ASSERT_EQ(r.status, 0) << r.all();
    }

    fs::path dir, storePath;
    GameManager* gm = nullptr;

private:
    std::unique_ptr<engine::PrefStore> store_;
    std::unique_ptr<engine::World> farm_;
};

TEST_F(ShopsPlaythrough, PloughingPaysForTheSeederWhichStaysOwnedAfterARestart) {
    StartGame();
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    RouteDriver driver(W(), *tractor);

    // The plough hitched and Field1 ploughed, as the first playthrough does it.
    ASSERT_TRUE(driver.Drive({{404, 0, 552}, false, 12, 3}));
    driver.Stop();
    ASSERT_TRUE(driver.Drive({{410, 0, 531}, true, 5, 0.5f}, [] { return keys::MachineAttached.Get() == 1; }, 60));
    driver.Stop();
    for (const Leg& leg : std::vector<Leg>{{{394, 0, 545}, false, 12, 4}, {{381, 0, 552}, false, 12, 4},
                                           {{380, 0, 600}, false, 15, 4}, {{377, 0, 630}, false, 12, 4},
                                           {{360, 0, 636}, false, 12, 4}, {{200, 0, 636}, false, 15, 5},
                                           {{132, 0, 636}, false, 12, 4}, {{121, 0, 626}, false, 10, 3},
                                           {{120, 0, 608}, false, 10, 3}})
        // At the gate "MISSION START!" holds the tractor until it is closed.
        ASSERT_TRUE(driver.Drive(leg, [&] { return gm->FieldPopUpStatus->activeSelf(); }))
            << "on the way to " << leg.to.x << ", " << leg.to.z;
    driver.Stop();
    ASSERT_TRUE(Press("ClosePopUpButton"));
    ASSERT_TRUE(Press("plowingButton"));
    auto won = [&] { return gm->GameWinPanel->activeSelf() || gm->GameOverPanel->activeSelf(); };
    const std::vector<Leg>& rows = testing::Field1PloughRows();
    for (const Leg& leg : rows) {
        ASSERT_TRUE(driver.Drive(leg, won)) << "row towards " << leg.to.x << ", " << leg.to.z;
        if (won()) break;
    }
    ASSERT_TRUE(gm->GameWinPanel->activeSelf());
    EXPECT_EQ(ShopKeys::TotalSC().Get(), 99);
    ASSERT_TRUE(Press("WinNextJobButton"));
    driver.Stop();

    // Out of the field, along the north lane, down the road and into the machine shop.
    const std::vector<Leg> toShop = {{{120, 0, 616}, false, 10, 4}, {{124, 0, 634}, false, 10, 4},
                                     {{200, 0, 636}, false, 15, 5}, {{360, 0, 636}, false, 15, 5},
                                     {{379, 0, 624}, false, 10, 4}, {{381, 0, 560}, false, 15, 4},
                                     {{381, 0, 470}, false, 15, 4}, {{386, 0, 452}, false, 8, 3},
                                     {{455, 0, 450}, false, 12, 4}, {{470, 0, 440}, false, 8, 3},
                                     {{470, 0, 424}, false, 6, 2}};
    auto inShop = [&] { return Shown("MachineShopScreen"); };
    for (const Leg& leg : toShop) {
        ASSERT_TRUE(driver.Drive(leg, inShop)) << "on the way to " << leg.to.x << ", " << leg.to.z;
        if (inShop()) break;
    }
    driver.Release();
    ASSERT_TRUE(inShop()) << "the machine shop's screen opened";
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    Seconds(3);
    EXPECT_LT(tractor->speed, 1.f) << "braked to a stop in the shop";
    EXPECT_EQ(TextOf("SeederCardStatus"), "FOR SALE");
    EXPECT_EQ(TextOf("SilverAmount"), "99") << "the converter starts at the whole balance";

    // One step down and back up with the held buttons, then convert all 99 silver coins.
    Hold("SilverMinus", 1);
    EXPECT_EQ(TextOf("SilverAmount"), "98");
    Hold("SilverPlus", 5);
    EXPECT_EQ(TextOf("SilverAmount"), "99") << "held at the whole balance";
    EXPECT_EQ(TextOf("SilverCash"), "9801");
    ASSERT_TRUE(Press("SilverConvert"));
    EXPECT_EQ(ShopKeys::TotalSC().Get(), 0);
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 9801);
    EXPECT_EQ(TextOf("HeaderTotalCash"), "9801");
    Shot("machine-shop.png");

    const int xp = keys::TotalXP.Get();
    ASSERT_TRUE(Press("BuySeederButton"));
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 9801 - 9000);
    EXPECT_EQ(keys::TotalXP.Get(), xp + 12);
    EXPECT_EQ(TextOf("SeederCardStatus"), "OWNED");
    EXPECT_FALSE(Shown("BuySeederButton"));
    EXPECT_TRUE(Shown("PurchasedPopUp"));
    EXPECT_TRUE(gm->seeder->GetComponent<MachineJob>()->Unlocked) << "attachable at once";
    ASSERT_TRUE(Press("PopUpOkButton"));
    ASSERT_TRUE(Press("MachineShopScreenClose"));
    EXPECT_FALSE(GameManager::FreezeGamePlay);

    // A restart: the seeder is still owned, and the screen says so.
    StartGame();
    EXPECT_EQ(keys::MachineBought("seeding").Get(), 1);
    EXPECT_TRUE(gm->seeder->GetComponent<MachineJob>()->Unlocked);
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 801);
}

TEST_F(ShopsPlaythrough, AFullHarvesterDrivenToTheSellingPointIsPaidOnce) {
    PrefsTool("set HarvestorIsFull text true");
    PrefsTool("set MachineBoughtharvesting int 1");
    StartGame();
    ASSERT_TRUE(Press("SwitchingButton"));
    engine::VehicleController* harvester = gm->Harvester();
    ASSERT_EQ(GameManager::selectedVehicleID, GameManager::HarvesterIndex);
    const int gold = ShopKeys::TotalGC().Get(), lifetime = keys::Lifetime(ShopKeys::TotalGCKey).Get();
    const int xp = keys::TotalXP.Get();
    auto* selling = W().Find("SellingPoint")->GetComponent<Shop>();
    Seconds(1.5);
    EXPECT_TRUE(selling->Armed()) << "a full harvester arms the selling point";

    // Round the seed shed, out of the yard to the west, up the road and in at the selling point's west side.
    RouteDriver driver(W(), *harvester);
    auto unloading = [&] { return selling->SalePending(); };
    for (const Leg& leg : std::vector<Leg>{{{466, 0, 490}, false, 8, 4}, {{400, 0, 486}, false, 10, 4},
                                           {{382, 0, 502}, false, 10, 4}, {{381, 0, 578}, false, 12, 4},
                                           {{395, 0, 590}, false, 10, 4}, {{462, 0, 590}, false, 8, 2}}) {
        ASSERT_TRUE(driver.Drive(leg, unloading)) << "on the way to " << leg.to.x << ", " << leg.to.z;
        if (unloading()) break;
    }
    driver.Release();
    ASSERT_TRUE(unloading()) << "the harvester unloads";
    EXPECT_FALSE(gm->TractorControls->activeSelf()) << "no driving while the tank empties";
    GameObject* pipe = W().FindWithTag(tags::HarvesterPipe);
    ASSERT_NE(pipe, nullptr);
    EXPECT_TRUE(pipe->GetComponent<engine::Animator>()->GetBool("PlayLeft")) << "came in from the left side";
    EXPECT_TRUE(pipe->transform()->GetChild(0)->gameObject()->activeSelf()) << "the grain pours";
    Seconds(14);
    EXPECT_EQ(ShopKeys::TotalGC().Get(), gold) << "not before the tank is empty";
    Seconds(2);
    ASSERT_TRUE(Shown("SaleScreen"));
    EXPECT_EQ(ShopKeys::TotalGC().Get(), gold + 99);
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalGCKey).Get(), lifetime + 99);
    EXPECT_EQ(keys::TotalXP.Get(), xp + 25);
    EXPECT_FALSE(keys::HarvestorIsFull.Get());
    EXPECT_EQ(TextOf("GCEarned"), "99");
    EXPECT_FALSE(pipe->GetComponent<engine::Animator>()->GetBool("PlayLeft"));
    EXPECT_TRUE(gm->TractorControls->activeSelf());
    Shot("sale.png");

    // Lingering in the zone pays nothing more, with the screen open or closed.
    Seconds(10);
    ASSERT_TRUE(Press("SaleOkButton"));
    Seconds(20);
    EXPECT_EQ(ShopKeys::TotalGC().Get(), gold + 99);
    EXPECT_EQ(keys::TotalXP.Get(), xp + 25);
    EXPECT_FALSE(selling->Armed());
    EXPECT_FALSE(Shown("SaleScreen"));
}

TEST_F(ShopsPlaythrough, SeedsBoughtIntoTheSeederGoIntoTheShedAndBackAndStayAfterARestart) {
    PrefsTool("set MachineBoughtseeding int 1");
    PrefsTool("set TotalCash int 5000");
    PrefsTool("set SacksInInventorycotton int 3");
    StartGame();
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    auto* seeder = gm->seeder->GetComponent<MachineJob>();
    ASSERT_TRUE(seeder->Unlocked);
    RouteDriver driver(W(), *tractor);

    // Between the shed and the parked machines, up the gap beside the seeder to stand north of it
    // facing away, then back into it.
    for (const Leg& leg : std::vector<Leg>{{{405, 0, 518}, false, 10, 3}, {{430, 0, 518}, false, 8, 3},
                                           {{433, 0, 538}, false, 6, 3}, {{428, 0, 552}, false, 6, 2}})
        ASSERT_TRUE(driver.Drive(leg)) << "on the way to " << leg.to.x << ", " << leg.to.z;
    driver.Stop();
    ASSERT_TRUE(driver.Drive({{425, 0, 531}, true, 5, 0.5f}, [] { return keys::MachineAttached.Get() == 1; }, 60));
    driver.Stop();
    ASSERT_EQ(keys::MachineName.Get(), "seeding");

    // Out of the yard, down the road and into the second seed shop.
    auto inShop = [&] { return Shown("SeedShopScreen"); };
    for (const Leg& leg : std::vector<Leg>{{{420, 0, 556}, false, 8, 4}, {{398, 0, 556}, false, 10, 4},
                                           {{383, 0, 544}, false, 10, 4}, {{381, 0, 470}, false, 15, 4},
                                           {{386, 0, 452}, false, 8, 3}, {{545, 0, 450}, false, 15, 4},
                                           {{560, 0, 440}, false, 8, 3}, {{560, 0, 424}, false, 6, 2}}) {
        ASSERT_TRUE(driver.Drive(leg, inShop)) << "on the way to " << leg.to.x << ", " << leg.to.z;
        if (inShop()) break;
    }
    driver.Release();
    ASSERT_TRUE(inShop());
    Seconds(2);
    ShopFunctionality* screen = W().Find("SeedShopScreen")->GetComponent<ShopFunctionality>();
    EXPECT_EQ(screen->ShopTitleText->text, "SHOP 2");
    const int price = screen->Shops->CornPrices[1];
    EXPECT_EQ(TextOf("SeedShopPrice2"), std::to_string(price));
    ASSERT_TRUE(Press("BuySeedButton2"));
    EXPECT_EQ(ShopKeys::TotalCash().Get(), 5000 - price);
    EXPECT_EQ(keys::CropInSeeder.Get(), "corn");
    EXPECT_TRUE(Shown("SeederLoaded"));
    EXPECT_TRUE(Shown("SellSeedButton2"));
    EXPECT_EQ(TextOf("HeaderTotalCash"), std::to_string(5000 - price));
    ASSERT_TRUE(Press("PopUpOkButton"));
    EXPECT_TRUE(seeder->LoadShown[0]->activeInHierarchy()) << "the corn rides on the seeder";
    Shot("seed-shop.png");
    ASSERT_TRUE(Press("SeedShopScreenClose"));

    // Back out, along the road, up into the yard and into the seed shed.
    auto inShed = [&] { return Shown("ShedScreen"); };
    ASSERT_TRUE(driver.Drive({{560, 0, 445}, true, 6, 2}));
    driver.Stop();
    for (const Leg& leg : std::vector<Leg>{{{548, 0, 450}, false, 10, 4}, {{400, 0, 450}, false, 15, 4},
                                           {{383, 0, 464}, false, 8, 3}, {{384, 0, 490}, false, 10, 3},
                                           {{402, 0, 504}, false, 8, 3}, {{426, 0, 505}, false, 6, 2}}) {
        ASSERT_TRUE(driver.Drive(leg, inShed)) << "on the way to " << leg.to.x << ", " << leg.to.z;
        if (inShed()) break;
    }
    driver.Release();
    ASSERT_TRUE(inShed());
    Seconds(2);
    EXPECT_EQ(TextOf("SackOfSeed"), "2 sacks of corn") << "what the seeder holds comes first";
    ASSERT_TRUE(Press("AddToShedButton"));
    EXPECT_EQ(keys::CropInSeeder.Get(), "");
    EXPECT_EQ(keys::SacksInInventory("corn").Get(), 2);
    EXPECT_EQ(TextOf("SackOfSeed"), "2 sacks of corn");
    EXPECT_FALSE(seeder->LoadShown[0]->activeInHierarchy());
    Shot("shed.png");
    ASSERT_TRUE(Press("AddToSeederButton"));
    EXPECT_EQ(keys::CropInSeeder.Get(), "corn");
    EXPECT_EQ(keys::SacksInInventory("corn").Get(), 0);
    EXPECT_EQ(keys::SacksInInventory("cotton").Get(), 3);
    ASSERT_TRUE(Press("ShedScreenClose"));

    // A restart keeps the shed's sacks and the seeder's load.
    StartGame();
    EXPECT_EQ(keys::CropInSeeder.Get(), "corn");
    EXPECT_EQ(keys::SacksInInventory("cotton").Get(), 3);
    EXPECT_EQ(keys::SacksInInventory("corn").Get(), 0);
    seeder = gm->seeder->GetComponent<MachineJob>();
    EXPECT_TRUE(seeder->LoadShown[0]->activeSelf());
}

// The runs again in a window under a virtual display, keeping pictures of the machine shop and the
// sale screen, the seed shop and the seed shed in the build folder.
TEST(ShopsOnScreen, TheShopScreensArePictured) {
    if (!window_run::HaveXvfbAndFlock())
        GTEST_SKIP() << "xvfb-run or flock is not installed";
    const fs::path folder = fs::path(TF_BIN_DIR).parent_path() / "shops";
    for (const char* name : {"machine-shop.png", "sale.png", "seed-shop.png", "shed.png"}) fs::remove(folder / name);
    fs::create_directories(folder);
    ASSERT_TRUE(window_run::RunOwnTestsWindowed("ShopsPlaythrough.*", "TF_SHOPS_SHOTS", folder))
        << "see " << (folder / "run.log");
    for (const char* name : {"machine-shop.png", "sale.png", "seed-shop.png", "shed.png"}) {
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(folder / name, shot)) << shot.error;
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
        EXPECT_GT(shot.Colours(), 50u) << name << ": a screen over the farm, not a flat frame";
    }
}

} // namespace
} // namespace farm
