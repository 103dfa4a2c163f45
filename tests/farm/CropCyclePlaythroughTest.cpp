// One field through its whole life, played on the real farm scene from an empty saved game in a
// file: plough Field1, buy the seeder with the pay, buy corn, sow, close the game while the crop
// grows, buy the sprayer and spray, let the crop ripen, buy the harvester and harvest, sell the
// grain at the selling point, and clear the stubble with the trolley. Every vehicle moves through
// its own controls (RouteDriver) and every machine is hitched by backing into it. After each step
// the stored field, wallet, tallies and experience are checked and one line tells the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "farm/gameplay/ShopKeys.h"
#include "farm/machinery/MachineJob.h"
#include "farm/market/Shop.h"
#include "platform/engine/PrefStore.h"
#include "platform/render/RenderSystem.h"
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
using engine::Vector3;
using testing::kFrame;
using testing::Leg;
using testing::RouteDriver;
using Route = std::vector<Leg>;

// Where the stage pictures go, when the run is asked to take them.
const char* ShotFolder() { return std::getenv("TF_CROP_SHOTS"); }
bool Tracing() { return std::getenv("TF_PLAYTHROUGH_TRACE") != nullptr; }

// How many times real time the run plays when it is shown in a window for people to watch (make
// play-demo); 0: not shown.
double DemoSpeed() {
    const char* v = std::getenv("TF_CROP_DEMO");
    return v ? std::max(0.1, std::atof(v)) : 0;
}

// Holds the run to a watchable speed and shows it in a window, at most sixty pictures a second:
// when drawing is slow, more frames of play go by between pictures, so the speed holds.
class ShowWhilePlaying final : public engine::WorldSystem {
public:
    using Clock = std::chrono::steady_clock;
    engine::Window* window = nullptr;
    engine::RenderSystem* render = nullptr; // drawn only for the pictures shown
    double speed = 1;
    void OnFrameEnd() override {
        if (!window) return;
        played_ += kFrame;
        const double ahead = played_ / speed - Seconds(Clock::now() - start_);
        if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
        if (Seconds(Clock::now() - shown_) < 1.0 / 60) return;
        window->PumpEvents();
        if (render) render->RenderFrame();
        window->Present();
        shown_ = Clock::now();
    }

private:
    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    double played_ = 0;
    Clock::time_point start_ = Clock::now(), shown_ = start_;
};

// The field's life from the tractor's first drive.
const char* const kField = "Field1";

class CropCycle : public testing::FarmTest {
protected:
    CropCycle() : dir(game_process::ScratchFolder("crop_cycle")), storePath(dir / "prefs.sqlite3") {}
    ~CropCycle() override {
        CloseGame();
        fs::remove_all(dir);
    }

    // The game starting: the store opened from its file, the farm loaded, the wall clock where it
    // was left plus whatever passed while the game was closed.
    void StartGame() {
        CloseGame();
        testing::ResetProcess();
        store_ = engine::PrefStore::OpenFile(storePath.string());
        engine::PlayerPrefs::Use(store_.get());
        farm_ = std::make_unique<engine::World>();
        engine::World& w = *farm_;
        w.services.clock = std::make_unique<engine::SteppedWallClock>(now_);
        w.services.random.Seed(++starts_); // the same crops and prices on every run
        w.GetOrAddSystem<engine::InputSystem>();
        w.services.network = engine::NetworkReachability::NotReachable; // no advert cards over the farm
        scenes::RegisterAllScenes(w);
        if (const double speed = DemoSpeed(); speed > 0) {
            std::string error;
            engine::WindowOptions options;
            options.title = "Tractor Farm: a crop cycle playing itself";
            window_ = engine::Window::Open(w, options, error);
            ASSERT_NE(window_, nullptr) << error;
            auto& show = w.GetOrAddSystem<ShowWhilePlaying>();
            show.window = window_.get();
            show.speed = speed;
            show.render = &engine::RenderSystem::Attach(w);
            show.render->drawEveryFrame = false;
        }
        w.LoadScene(kFarmSceneIndex);
        w.Step(kFrame);
        w.Step(kFrame);
        gm = w.FindObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    void CloseGame() {
        if (farm_) now_ = farm_->services.clock->Now();
        if (farm_ && window_) {
            auto& show = farm_->GetOrAddSystem<ShowWhilePlaying>();
            show.window = nullptr;
            show.render = nullptr;
        }
        window_.reset();
        farm_.reset();
        gm = nullptr;
        engine::PlayerPrefs::Use(nullptr);
        store_.reset();
    }
    // The wall clock moved on while the game is closed, as `clock +S` does.
    void ClockOn(double seconds) {
        if (farm_) farm_->services.clock->Advance(seconds);
        else now_ = now_.AddSeconds(static_cast<std::int64_t>(seconds));
    }

    engine::World& W() { return *farm_; }
    void Seconds(double s) { W().StepSeconds(s, kFrame); }
    bool Press(const std::string& name) {
        GameObject* go = W().Find(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        return button && button->Press();
    }
    bool Shown(const std::string& name) {
        GameObject* go = W().Find(name);
        return go && go->activeInHierarchy();
    }
    std::string TextOf(const std::string& name) {
        GameObject* go = W().Find(name);
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "(none)";
    }
    engine::VehicleController& Driven() {
        return GameManager::selectedVehicleID == GameManager::HarvesterIndex ? *gm->Harvester() : *gm->ChosenTractor();
    }
    void Trace(const char* what) {
        if (!Tracing()) return;
        engine::VehicleController& v = Driven();
        const Vector3 p = v.transform()->position();
        std::fprintf(stderr, "%8.2f s  %-24s %s (%.1f, %.1f) %4.1f km/h  job %3.0f%%  time left %d\n", W().time.time,
                     what, v.gameObject()->name.c_str(), p.x, p.z, v.speed, gm->JobDonePer, GameManager::TimeLeft);
    }

    // Drives the legs in turn until `done` holds; false (with the leg in `where`) when a leg takes
    // too long.
    bool DriveRoute(const Route& route, const std::function<bool()>& done, std::string& where) {
        RouteDriver driver(W(), Driven());
        for (const Leg& leg : route) {
            if (!driver.Drive(leg, done)) {
                where = "stuck on the way to " + std::to_string(leg.to.x) + ", " + std::to_string(leg.to.z);
                Trace(where.c_str());
                return false;
            }
            Trace("leg");
            if (done()) break;
        }
        return true;
    }
    bool DriveRoute(const Route& route, std::string& where) {
        return DriveRoute(route, [] { return false; }, where);
    }
    void Stop() { RouteDriver(W(), Driven()).Stop(); }
    void Release() { RouteDriver(W(), Driven()).Release(); }

    // Backs the tractor along `leg` until a machine hangs on it.
    bool BackInto(const Leg& leg) {
        RouteDriver driver(W(), Driven());
        const bool ok = driver.Drive(leg, [] { return keys::MachineAttached.Get() == 1; }, 60);
        driver.Stop();
        return ok && keys::MachineAttached.Get() == 1;
    }

    // The field's job from the gate: close "MISSION START!", switch the job on, drive the rows
    // until the won panel shows and close it. The picture `atGate` (when given) is the field seen
    // from the gate before the job is switched on; `shot` (when given) is taken once the job has
    // passed `shotAt` %.
    bool WorkField(const std::string& jobButton, const Route& rows, const std::string& atGate,
                   const std::string& shot, double shotAt, std::string& where) {
        if (!gm->FieldPopUpStatus->activeSelf()) {
            where = "no pop-up at the gate";
            return false;
        }
        if (!Press("ClosePopUpButton")) {
            where = "the pop-up could not be closed";
            return false;
        }
        if (!atGate.empty()) Shot(atGate);
        if (!Press(jobButton)) {
            where = jobButton + " could not be pressed";
            return false;
        }
        GameObject* machineObject = gm->MachineOf(GameManager::Job);
        auto* machine = machineObject ? machineObject->GetComponent<MachineJob>() : nullptr;
        bool pictured = false;
        auto over = [&] {
            // Mid-job, in the middle of a row southwards, away from the gate.
            const Vector3 at = Driven().transform()->position();
            if (!shot.empty() && !pictured && machine && machine->HowMuchfieldPartsDone > 0 &&
                gm->JobDonePer >= shotAt && Driven().transform()->forward().z < -0.9f && at.z < 580 && at.z > 540) {
                pictured = true;
                Shot(shot);
            }
            return gm->GameWinPanel->activeSelf() || gm->GameOverPanel->activeSelf();
        };
        if (!DriveRoute(rows, over, where)) return false;
        Release();
        if (!gm->GameWinPanel->activeSelf()) {
            where = "the job ended at " + std::to_string(gm->JobDonePer) + " % with " +
                    std::to_string(GameManager::TimeLeft) + " s left";
            return false;
        }
        std::printf("        done with %d s of %d left\n", GameManager::TimeLeft, keys::TimeforJob.Get());
        return true;
    }
    // After a job: round at the field's north end to stand facing into it, and a picture of it.
    void LookOverTheField(const std::string& shot) {
        if (!Press("WinNextJobButton")) ADD_FAILURE() << "the won panel could not be closed";
        std::string where;
        const Route round = {{{100, 0, 585}, false, 8, 4}, {{112, 0, 605}, false, 6, 3},
                             {{128, 0, 606}, false, 6, 3}, {{134, 0, 594}, false, 6, 2}};
        EXPECT_TRUE(DriveRoute(round, where)) << where;
        Stop();
        Shot(shot);
    }

    struct Wallet {
        int cash, gold, silver, lifetimeCash, lifetimeGold, lifetimeSilver, xp;
    };
    static Wallet Read() {
        return {ShopKeys::TotalCash().Get(),
                ShopKeys::TotalGC().Get(),
                ShopKeys::TotalSC().Get(),
                keys::Lifetime(ShopKeys::TotalCashKey).Get(),
                keys::Lifetime(ShopKeys::TotalGCKey).Get(),
                keys::Lifetime(ShopKeys::TotalSCKey).Get(),
                keys::TotalXP.Get()};
    }
    // One line of the field's story, from what is stored.
    void Tell(int step, const char* what) {
        const Wallet w = Read();
        std::printf("step %2d %-26s %s %-18s cash %6d  gold %3d  silver %3d  (earned: cash %6d gold %3d silver %4d)  xp %4d\n",
                    step, what, kField, keys::CurrentStatus(kField).Get().c_str(), w.cash, w.gold, w.silver,
                    w.lifetimeCash, w.lifetimeGold, w.lifetimeSilver, w.xp);
        std::fflush(stdout);
    }
    void Shot(const std::string& file) {
        const char* folder = ShotFolder();
        if (!folder) return;
        std::string error;
        std::unique_ptr<engine::Window> opened;
        engine::Window* window = window_.get();
        if (!window) {
            opened = engine::Window::Open(W(), {}, error);
            window = opened.get();
        }
        ASSERT_NE(window, nullptr) << error;
        engine::RenderSystem& render = engine::RenderSystem::Attach(W());
        const bool drawing = render.drawEveryFrame;
        render.drawEveryFrame = true; // a shown run draws only now and then
        for (int i = 0; i < 3; ++i) {
            window->PumpEvents();
            W().Step(kFrame);
            window->Present();
        }
        render.drawEveryFrame = drawing;
        fs::create_directories(folder);
        ASSERT_TRUE(window->SaveScreenshot((fs::path(folder) / file).string(), error)) << error;
    }

    fs::path dir, storePath;
    GameManager* gm = nullptr;

private:
    int starts_ = 0;
    std::unique_ptr<engine::Window> window_; // while the run is watched
    engine::DateTime now_ = *engine::DateTime::Parse("2026-06-01 08:00:00");
    std::unique_ptr<engine::PrefStore> store_;
    std::unique_ptr<engine::World> farm_;
};

// The yard and the roads between it, Field1 and the machine shop.
const Route kYardToField1 = {{{394, 0, 545}, false, 12, 4}, {{381, 0, 552}, false, 12, 4}, {{380, 0, 600}, false, 15, 4},
                             {{377, 0, 630}, false, 12, 4}, {{360, 0, 636}, false, 12, 4}, {{200, 0, 636}, false, 15, 5},
                             {{132, 0, 636}, false, 12, 4}, {{121, 0, 626}, false, 10, 3}, {{120, 0, 608}, false, 10, 3}};
const Route kField1ToMachineShop = {{{120, 0, 616}, false, 10, 4}, {{124, 0, 634}, false, 10, 4},
                                    {{200, 0, 636}, false, 15, 5}, {{360, 0, 636}, false, 15, 5},
                                    {{379, 0, 624}, false, 10, 4}, {{381, 0, 560}, false, 15, 4},
                                    {{381, 0, 470}, false, 15, 4}, {{386, 0, 452}, false, 8, 3},
                                    {{455, 0, 450}, false, 12, 4}, {{470, 0, 440}, false, 8, 3},
                                    {{470, 0, 424}, false, 6, 2}};
// Along the road, into the yard from the west and up to the plough's place from the south.
const Route kMachineShopToPloughPlace = {{{455, 0, 450}, false, 10, 4}, {{400, 0, 450}, false, 15, 4},
                                         {{383, 0, 464}, false, 8, 3},  {{384, 0, 490}, false, 10, 3},
                                         {{398, 0, 502}, false, 8, 3},  {{410, 0, 514}, false, 6, 2},
                                         {{410, 0, 533.2f}, false, 5, 0.4f}};
// Round in the yard's west end and up the gap beside the seeder to stand north of it facing away.
const Route kPloughPlaceToSeeder = {{{410, 0, 546}, false, 6, 3}, {{402, 0, 553}, false, 6, 3},
                                   {{394, 0, 546}, false, 6, 3}, {{394, 0, 522}, false, 8, 3},
                                   {{405, 0, 516}, false, 8, 3}, {{430, 0, 518}, false, 8, 3},
                                   {{433, 0, 538}, false, 6, 3}, {{428, 0, 552}, false, 6, 2}};
const Route kSeederToSeedShop = {{{420, 0, 556}, false, 8, 4}, {{398, 0, 556}, false, 10, 4},
                                 {{383, 0, 544}, false, 10, 4}, {{381, 0, 470}, false, 15, 4},
                                 {{386, 0, 452}, false, 8, 3},  {{545, 0, 450}, false, 15, 4},
                                 {{560, 0, 440}, false, 8, 3},  {{560, 0, 424}, false, 6, 2}};
const Route kSeedShopToField1 = {{{548, 0, 450}, false, 10, 4}, {{400, 0, 450}, false, 15, 4},
                                 {{383, 0, 464}, false, 8, 3},  {{381, 0, 560}, false, 15, 4},
                                 {{380, 0, 600}, false, 15, 4}, {{377, 0, 630}, false, 12, 4},
                                 {{360, 0, 636}, false, 12, 4}, {{200, 0, 636}, false, 15, 5},
                                 {{132, 0, 636}, false, 12, 4}, {{121, 0, 626}, false, 10, 3},
                                 {{120, 0, 608}, false, 10, 3}};
// From the machine shop into the yard and up the gap beside the seeder's place, to back it in.
const Route kMachineShopToSeederGap = {{{455, 0, 450}, false, 10, 4}, {{400, 0, 450}, false, 15, 4},
                                       {{383, 0, 464}, false, 8, 3},  {{384, 0, 490}, false, 10, 3},
                                       {{398, 0, 506}, false, 8, 3},  {{408, 0, 517}, false, 8, 3},
                                       {{430, 0, 518}, false, 8, 3},  {{433, 0, 538}, false, 6, 3},
                                       {{428, 0, 552}, false, 6, 2}};
// Round in the yard's west end and up the gap beside the sprayer.
const Route kSeederPlaceToSprayer = {{{425, 0, 546}, false, 6, 3}, {{416, 0, 554}, false, 6, 3},
                                    {{400, 0, 552}, false, 6, 3}, {{394, 0, 540}, false, 6, 3},
                                    {{396, 0, 522}, false, 8, 3}, {{408, 0, 516}, false, 8, 3},
                                    {{445, 0, 518}, false, 8, 3}, {{448, 0, 538}, false, 6, 3},
                                    {{443, 0, 552}, false, 6, 2}};
const Route kSprayerToField1 = {{{440, 0, 546}, false, 6, 3},  {{430, 0, 556}, false, 8, 4},
                                {{398, 0, 556}, false, 10, 4}, {{383, 0, 544}, false, 10, 4},
                                {{381, 0, 560}, false, 12, 4}, {{380, 0, 600}, false, 15, 4},
                                {{377, 0, 630}, false, 12, 4}, {{360, 0, 636}, false, 12, 4},
                                {{200, 0, 636}, false, 15, 5}, {{132, 0, 636}, false, 12, 4},
                                {{121, 0, 626}, false, 10, 3}, {{120, 0, 608}, false, 10, 3}};
const Route kMachineShopToSprayerGap = {{{455, 0, 450}, false, 10, 4}, {{400, 0, 450}, false, 15, 4},
                                        {{383, 0, 464}, false, 8, 3},  {{384, 0, 490}, false, 10, 3},
                                        {{398, 0, 506}, false, 8, 3},  {{408, 0, 517}, false, 8, 3},
                                        {{445, 0, 518}, false, 8, 3},  {{448, 0, 538}, false, 6, 3},
                                        {{443, 0, 552}, false, 6, 2}};
// Out of the yard to the west and up the road to the north lane.
const Route kHarvesterToField1 = {{{466, 0, 490}, false, 8, 4},  {{400, 0, 486}, false, 10, 4},
                                  {{382, 0, 502}, false, 10, 4}, {{381, 0, 560}, false, 12, 4},
                                  {{380, 0, 600}, false, 15, 4}, {{377, 0, 630}, false, 12, 4},
                                  {{360, 0, 636}, false, 12, 4}, {{200, 0, 636}, false, 15, 5},
                                  {{132, 0, 636}, false, 12, 4}, {{121, 0, 626}, false, 10, 3},
                                  {{120, 0, 608}, false, 10, 3}};
const Route kField1ToSellingPoint = {{{120, 0, 616}, false, 10, 4}, {{124, 0, 634}, false, 10, 4},
                                     {{200, 0, 636}, false, 15, 5}, {{360, 0, 636}, false, 15, 5},
                                     {{379, 0, 624}, false, 10, 4}, {{381, 0, 600}, false, 12, 4},
                                     {{395, 0, 590}, false, 10, 4}, {{462, 0, 590}, false, 8, 2}};
const Route kSprayerPlaceToTrolley = {{{440, 0, 546}, false, 6, 3}, {{430, 0, 556}, false, 6, 3},
                                     {{400, 0, 552}, false, 6, 3}, {{394, 0, 540}, false, 6, 3},
                                     {{396, 0, 522}, false, 8, 3}, {{408, 0, 516}, false, 8, 3},
                                     {{460, 0, 518}, false, 8, 3}, {{463, 0, 538}, false, 6, 3},
                                     {{458, 0, 552}, false, 6, 2}};
const Route kTrolleyToField1 = {{{455, 0, 546}, false, 6, 3},  {{440, 0, 556}, false, 8, 4},
                                {{398, 0, 556}, false, 10, 4}, {{383, 0, 544}, false, 10, 4},
                                {{381, 0, 560}, false, 12, 4}, {{380, 0, 600}, false, 15, 4},
                                {{377, 0, 630}, false, 12, 4}, {{360, 0, 636}, false, 12, 4},
                                {{200, 0, 636}, false, 15, 5}, {{132, 0, 636}, false, 12, 4},
                                {{121, 0, 626}, false, 10, 3}, {{120, 0, 608}, false, 10, 3}};
// Harvesting rows at 5 km/h.
const Route kField1HarvestRows = [] {
    Route rows = testing::Field1PloughRows();
    for (Leg& leg : rows) leg.kmh = 5;
    return rows;
}();
// Spraying rows at the sprayer's 5 km/h, one per two columns of crops.
const Route kField1SprayRows = [] {
    Route rows = testing::Field1PloughRows();
    for (Leg& leg : rows) leg.kmh = 5;
    return rows;
}();

TEST_F(CropCycle, OneFieldFromGrassToClearedStubble) {
    StartGame();
    std::string where;
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "fresh");
    Tell(0, "a new farm");

    // 1. Back into the plough, tow it to Field1 and plough it.
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{404, 0, 552}, false, 12, 3}));
        driver.Stop();
    }
    ASSERT_TRUE(BackInto({{410, 0, 531}, true, 5, 0.5f}));
    ASSERT_EQ(keys::MachineName.Get(), "plowing");
    ASSERT_TRUE(DriveRoute(kYardToField1, [&] { return gm->FieldPopUpStatus->activeSelf(); }, where)) << where;
    Stop();
    ASSERT_TRUE(WorkField("plowingButton", testing::Field1PloughRows(), "", "", 0, where)) << where;
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "soiled");
    EXPECT_EQ(Read().silver, 99);
    EXPECT_EQ(Read().xp, 17);
    Tell(1, "ploughed");
    LookOverTheField("1-ploughed.png");

    // 2. To the machine shop with the plough: convert the coins, buy the seeder.
    ASSERT_TRUE(DriveRoute(kField1ToMachineShop, [&] { return Shown("MachineShopScreen"); }, where)) << where;
    Release();
    ASSERT_TRUE(Shown("MachineShopScreen"));
    Seconds(2);
    ASSERT_TRUE(Press("SilverConvert"));
    EXPECT_EQ(Read().cash, 99 * 99);
    ASSERT_TRUE(Press("BuySeederButton"));
    ASSERT_TRUE(Press("PopUpOkButton"));
    ASSERT_TRUE(Press("MachineShopScreenClose"));
    EXPECT_EQ(keys::MachineBought("seeding").Get(), 1);
    EXPECT_EQ(Read().cash, 9801 - 9000);
    EXPECT_EQ(Read().xp, 17 + 12);
    Tell(2, "seeder bought");

    // 3. Back out, into the yard, leave the plough at its place and back into the seeder; then to
    // the second seed shop for a load of corn.
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{470, 0, 446}, true, 6, 2}));
        driver.Stop();
    }
    ASSERT_TRUE(DriveRoute(kMachineShopToPloughPlace, where)) << where;
    Stop();
    ASSERT_TRUE(Press("DetachButton"));
    EXPECT_EQ(keys::MachineAttached.Get(), 0);
    ASSERT_TRUE(DriveRoute(kPloughPlaceToSeeder, where)) << where;
    Stop();
    ASSERT_TRUE(BackInto({{425, 0, 531}, true, 5, 0.5f}));
    ASSERT_EQ(keys::MachineName.Get(), "seeding");
    ASSERT_TRUE(DriveRoute(kSeederToSeedShop, [&] { return Shown("SeedShopScreen"); }, where)) << where;
    Release();
    ASSERT_TRUE(Shown("SeedShopScreen"));
    Seconds(2);
    const int cornPrice = std::stoi(TextOf("SeedShopPrice2"));
    ASSERT_TRUE(Press("BuySeedButton2"));
    ASSERT_TRUE(Press("PopUpOkButton"));
    ASSERT_TRUE(Press("SeedShopScreenClose"));
    EXPECT_EQ(keys::CropInSeeder.Get(), "corn");
    EXPECT_EQ(Read().cash, 801 - cornPrice);
    Tell(3, "corn in the seeder");

    // 4. To Field1 and sow it.
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{560, 0, 445}, true, 6, 2}));
        driver.Stop();
    }
    ASSERT_TRUE(DriveRoute(kSeedShopToField1, [&] { return gm->FieldPopUpStatus->activeSelf(); }, where)) << where;
    Stop();
    EXPECT_EQ(TextOf("title"), "MISSION START!");
    ASSERT_TRUE(WorkField("seedingButton", testing::Field1PloughRows(), "", "", 0, where)) << where;
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "seeded");
    EXPECT_EQ(keys::CropInSeeder.Get(), "") << "the load went into the ground";
    EXPECT_NE(keys::CropTimerForSpraying(kField).Get(), "") << "the crop grows from now";
    EXPECT_EQ(Read().silver, 149);
    EXPECT_EQ(Read().xp, 29 + 17);
    Tell(4, "sown");
    LookOverTheField("2-sown.png");

    // 5. The game closed for 55 minutes and started again: the corn has grown while it was closed.
    CloseGame();
    ClockOn(55 * 60);
    StartGame();
    tractor = gm->ChosenTractor();
    EXPECT_EQ(keys::MachineName.Get(), "seeding") << "the seeder is still on the tractor";
    Seconds(35); // the field's growth check runs every 30 s
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "canstartspraying");
    EXPECT_EQ(keys::CropIsfullyGrownForSpraying(kField).Get(), true);
    EXPECT_EQ(Read().silver, 149) << "the wallet came through the restart";
    Tell(5, "grown while closed");
    // The tractor starts where it was left, in the field with the seeder: the field tells it the
    // crop was not ready when it came, as it does at any arrival; the player closes that.
    if (gm->FieldPopUpStatus->activeSelf()) { ASSERT_TRUE(Press("ClosePopUpButton")); }

    // 6. To the machine shop for the sprayer, back to the yard to swap the seeder for it.
    ASSERT_TRUE(DriveRoute(kField1ToMachineShop, [&] { return Shown("MachineShopScreen"); }, where)) << where;
    Release();
    ASSERT_TRUE(Shown("MachineShopScreen"));
    Seconds(2);
    const int before = Read().cash;
    ASSERT_TRUE(Press("SilverConvert"));
    EXPECT_EQ(Read().cash, before + 149 * 99);
    ASSERT_TRUE(Press("BuySprayerButton"));
    ASSERT_TRUE(Press("PopUpOkButton"));
    ASSERT_TRUE(Press("MachineShopScreenClose"));
    EXPECT_EQ(keys::MachineBought("spraying").Get(), 1);
    EXPECT_EQ(Read().cash, before + 149 * 99 - 14000);
    EXPECT_EQ(Read().xp, 46 + 12);
    Tell(6, "sprayer bought");
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{470, 0, 446}, true, 6, 2}));
        driver.Stop();
    }
    ASSERT_TRUE(DriveRoute(kMachineShopToSeederGap, where)) << where;
    Stop();
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{425, 0, 534}, true, 5, 0.5f}));
        driver.Stop();
    }
    ASSERT_TRUE(Press("DetachButton"));
    ASSERT_TRUE(DriveRoute(kSeederPlaceToSprayer, where)) << where;
    Stop();
    ASSERT_TRUE(BackInto({{440, 0, 531}, true, 5, 0.5f}));
    ASSERT_EQ(keys::MachineName.Get(), "spraying");

    // 7. To Field1 and spray it.
    ASSERT_TRUE(DriveRoute(kSprayerToField1, [&] { return gm->FieldPopUpStatus->activeSelf(); }, where)) << where;
    Stop();
    EXPECT_EQ(TextOf("title"), "MISSION START!");
    ASSERT_TRUE(WorkField("sprayingButton", kField1SprayRows, "3-grown.png", "", 0, where)) << where;
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "sprayed");
    EXPECT_NE(keys::CropTimerForHarvesting(kField).Get(), "");
    EXPECT_EQ(Read().silver, 199);
    EXPECT_EQ(Read().xp, 58 + 17);
    Tell(7, "sprayed");
    LookOverTheField("4-sprayed.png");

    // 8. Forty-one minutes later, with the game running: ripe.
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "sprayed");
    ClockOn(41 * 60);
    Seconds(65);
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "canstartharvesting");
    Tell(8, "ripe");

    // 9. To the machine shop for the harvester; the sprayer back to its place, the tractor left
    // beside it; the harvester out of the yard to Field1, and the harvest.
    ASSERT_TRUE(DriveRoute(kField1ToMachineShop, [&] { return Shown("MachineShopScreen"); }, where)) << where;
    Release();
    ASSERT_TRUE(Shown("MachineShopScreen"));
    Seconds(2);
    const int beforeHarvester = Read().cash;
    ASSERT_TRUE(Press("SilverConvert"));
    ASSERT_TRUE(Press("BuyHarvesterButton"));
    ASSERT_TRUE(Press("PopUpOkButton"));
    ASSERT_TRUE(Press("MachineShopScreenClose"));
    EXPECT_EQ(keys::MachineBought("harvesting").Get(), 1);
    EXPECT_EQ(Read().cash, beforeHarvester + 199 * 99 - 19000);
    EXPECT_EQ(Read().xp, 75 + 12);
    EXPECT_TRUE(gm->SwitchingButton->activeSelf());
    Tell(9, "harvester bought");
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{470, 0, 446}, true, 6, 2}));
        driver.Stop();
    }
    ASSERT_TRUE(DriveRoute(kMachineShopToSprayerGap, where)) << where;
    Stop();
    {
        RouteDriver driver(W(), *tractor);
        ASSERT_TRUE(driver.Drive({{440, 0, 534.6f}, true, 5, 0.5f}));
        driver.Stop();
    }
    ASSERT_TRUE(Press("DetachButton"));
    EXPECT_EQ(keys::MachineAttached.Get(), 0);
    ASSERT_TRUE(Press("SwitchingButton"));
    ASSERT_EQ(GameManager::selectedVehicleID, GameManager::HarvesterIndex);
    ASSERT_TRUE(DriveRoute(kHarvesterToField1, [&] { return gm->FieldPopUpStatus->activeSelf(); }, where)) << where;
    Stop();
    EXPECT_EQ(TextOf("title"), "MISSION START!");
    ASSERT_TRUE(WorkField("harvestingButton", kField1HarvestRows, "5-ready.png", "6-harvesting.png", 40, where)) << where;
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "harvested");
    EXPECT_TRUE(keys::HarvestorIsFull.Get());
    EXPECT_EQ(Read().silver, 249);
    EXPECT_EQ(Read().xp, 87 + 17);
    Tell(10, "harvested");
    ASSERT_TRUE(Press("WinNextJobButton"));
    Stop();

    // 10. The full harvester to the selling point, in at its west side.
    auto* selling = W().Find("SellingPoint")->GetComponent<Shop>();
    ASSERT_TRUE(DriveRoute(kField1ToSellingPoint, [&] { return selling->SalePending(); }, where)) << where;
    Release();
    ASSERT_TRUE(selling->SalePending());
    Seconds(5);
    Shot("7-selling.png");
    Seconds(12);
    ASSERT_TRUE(Shown("SaleScreen"));
    ASSERT_TRUE(Press("SaleOkButton"));
    EXPECT_FALSE(keys::HarvestorIsFull.Get());
    EXPECT_EQ(Read().gold, 99);
    EXPECT_EQ(Read().lifetimeGold, 99);
    EXPECT_EQ(Read().xp, 104 + 25);
    Tell(11, "grain sold");

    // 11. Back in the tractor, back into the trolley, to Field1 and clear the stubble.
    ASSERT_TRUE(Press("SwitchingButton"));
    ASSERT_EQ(GameManager::selectedVehicleID, keys::VehicleId.Get());
    ASSERT_TRUE(DriveRoute(kSprayerPlaceToTrolley, where)) << where;
    Stop();
    ASSERT_TRUE(BackInto({{455, 0, 531}, true, 5, 0.5f}));
    ASSERT_EQ(keys::MachineName.Get(), "selling");
    ASSERT_TRUE(DriveRoute(kTrolleyToField1, [&] { return gm->FieldPopUpStatus->activeSelf(); }, where)) << where;
    Stop();
    EXPECT_EQ(TextOf("title"), "MISSION START!");
    ASSERT_TRUE(WorkField("trolleyButton", testing::Field1PloughRows(), "", "", 0, where)) << where;
    EXPECT_EQ(keys::CurrentStatus(kField).Get(), "barren");
    EXPECT_EQ(Read().silver, 249 + 99);
    EXPECT_EQ(Read().xp, 129 + 17);
    Tell(12, "cleared");
    LookOverTheField("8-cleared.png");

    // Every job's pay and the sale landed in the wallet and its tallies: five jobs' silver, the
    // cash of three conversions, one sale's gold.
    const Wallet end = Read();
    EXPECT_EQ(end.lifetimeSilver, 99 + 149 + 199 + 249 + 99);
    EXPECT_EQ(end.lifetimeCash, (99 + 149 + 199) * 99);
    EXPECT_EQ(end.lifetimeGold, 99);
    EXPECT_EQ(end.cash, end.lifetimeCash - 9000 - cornPrice - 14000 - 19000);
    EXPECT_EQ(end.xp, 5 * 17 + 3 * 12 + 25);
}

// The same run in a window under a virtual display, keeping one picture per stage in the build
// folder: build/crop_cycle/1-ploughed.png to 8-cleared.png.
TEST(CropCycleOnScreen, EachStageOfTheFieldIsPictured) {
    if (!window_run::HaveXvfbAndFlock())
        GTEST_SKIP() << "xvfb-run or flock is not installed";
    const fs::path folder = fs::path(TF_BIN_DIR).parent_path() / "crop_cycle";
    const char* const stages[] = {"1-ploughed.png",  "2-sown.png",       "3-grown.png",   "4-sprayed.png",
                                  "5-ready.png",     "6-harvesting.png", "7-selling.png", "8-cleared.png"};
    for (const char* name : stages) fs::remove(folder / name);
    fs::create_directories(folder);
    ASSERT_TRUE(window_run::RunOwnTestsWindowed("CropCycle.*", "TF_CROP_SHOTS", folder))
        << "see " << (folder / "run.log");
    std::vector<window_run::Shot> shots;
    for (const char* name : stages) {
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(folder / name, shot)) << shot.error;
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
        EXPECT_GT(shot.Colours(), 100u) << name << ": the farm and its interface, not a flat frame";
        shots.push_back(std::move(shot));
    }
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_NE(shots[i].rgba, shots[i - 1].rgba) << stages[i] << " is the same picture as " << stages[i - 1];
}

} // namespace
} // namespace farm
