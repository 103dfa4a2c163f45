// One reset puts every process-wide value back: after a farm run (and what other play leaves
// behind), ResetProcessState leaves each registered class at its defaults, and a class that
// registers a reset without a defaults check here fails the test until it gets one.
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/ShopKeys.h"
#include "farm/machinery/ComingDirection.h"
#include "farm/map/MapController.h"
#include "farm/market/ShopsManager.h"
#include "farm/menus/MenuManager.h"
#include "farm/menus/OptimizeGame.h"
#include "platform/ads/AdvertisingManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/SpriteLibrary.h"
#include "racing/garage/AudioData.h"
#include "racing/garage/InputData.h"
#include "racing/garage/OpponentVehicles.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/Mako_RotateAround.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/StoredValues.h"
#include "racing/race/Mako_SceneManager.h"
#include "racing/garage/VehicleColourData.h"
#include "racing/garage/RacingKeys.h"
#include "scenes/FarmScene.h"
#include "scenes/RacingData.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::Vector3;

// Each registered class's defaults, as a fresh process has them.
const std::map<std::string, std::function<bool()>>& Defaults() {
    // Built on the first call and kept for the whole process. The rows hold functions, not stored
    // answers, so the same table can be asked before the run, after it and after the reset. Each
    // key has to match, letter for letter, the name the class registers under, since both tests
    // pair them by string.
    static const std::map<std::string, std::function<bool()>> table = {
        {"PlayerPrefs", [] { return !engine::PlayerPrefs::HasKey(ShopKeys::TotalSCKey); }},
        {"Input",
         [] {
             // One differing value is enough to make a row false. The run sets only the Vertical
             // axis, W, the pointer and some text, yet Horizontal is tested as well, so the row
             // also catches a reset that misses it.
             return engine::Input::GetAxisRaw("Vertical") == 0.f && engine::Input::GetAxisRaw("Horizontal") == 0.f &&
                    !engine::Input::GetKey(engine::KeyCode::W) && engine::Input::inputString().empty() &&
                    engine::Input::mousePosition() == engine::Vector2{};
         }},
        {"Physics",
         [] { return engine::Physics::gravity == Vector3(0.f, -9.81f, 0.f) && engine::Physics::queriesHitTriggers; }},
        {"RenderSettings", [] { return !engine::RenderSettings::fog && engine::RenderSettings::fogEndDistance == 300.f; }},
        {"AudioListener", [] { return engine::AudioListener::volume == 1.f && !engine::AudioListener::pause; }},
        {"SpriteLibrary", [] { return engine::SpriteLibrary::CachedCount() == 0; }},
        {"AdvertisingManager", [] { return ads::AdvertisingManager::Instance() == nullptr; }},
        {"GameManager",
         [] {
             return GameManager::TimeLeft == 0 && !GameManager::CanStartJob && !GameManager::StartJob &&
                    GameManager::Job == JobToDo::plowing && GameManager::selectedVehicleID == 0 &&
                    !GameManager::FreezeGamePlay;
         }},
        {"ShopKeys", [] { return ShopKeys::SeedSelected == "corn"; }},
        {"ShopsManager",
         [] {
             return ShopsManager::TotalCashAmount == 0 && ShopsManager::TotalGCCoinsAmount == 0 &&
                    ShopsManager::TotalSCCoinsAmount == 0;
         }},
        {"ComingDirection", [] { return !ComingDirection::RightSide && !ComingDirection::LeftSide; }},
        {"MapController", [] { return !MapController::IsMapOn; }},
        // The racing kit's whole-run records: empty until a kit scene fills them.
        {"RaceData", [] { return !racing::RaceData::IsFilled() && racing::RaceData::Shared().raceNames.empty(); }},
        {"PlayableVehicles", [] { return !racing::PlayableVehicles::IsFilled() && racing::PlayableVehicles::Shared().carMaterial.empty(); }},
        {"VehicleColourData", [] { return !racing::VehicleColourData::IsFilled() && racing::VehicleColourData::Shared().redValues.empty(); }},
        {"AudioData", [] { return !racing::AudioData::IsFilled() && racing::AudioData::Shared().music.empty(); }},
        {"InputData", [] { return !racing::InputData::IsFilled(); }},
        {"OpponentVehicles", [] { return !racing::OpponentVehicles::IsFilled(); }},
        {"StoredValues", [] { return racing::StoredValues::LoggedNothing(); }},
        {"Mako_SceneManager", [] { return !racing::Mako_SceneManager::computerDrivesPlayer; }},
        {"Mako_RotateAround", [] { return !racing::Mako_RotateAround::isDrag && !racing::Mako_RotateAround::isMousePressed; }},
        {"MenuManager", [] { return MenuManager::JustStartedGame && !MenuManager::FirstTime; }},
        {"OptimizeGame", [] { return OptimizeGame::QualityCeiling == 2; }},
    };
    return table;
}

// Walks the registered names, not the table, and returns those not at their defaults, each
// followed by a space; an empty string means all of them are. If only Input and Physics differ,
// the result holds "Input " and "Physics ".
std::string AwayFromDefaults() {
    std::string out;
    for (const std::string& name : engine::ProcessState::Names()) {
        auto it = Defaults().find(name);
        // The end test has to come first, because it->second may not be read through an end
        // iterator. A name without a row is reported as away from its defaults.
        if (it == Defaults().end() || !it->second()) out += name + " ";
    }
    return out;
}

class ProcessStateTest : public testing::FarmTest {};

// Compares the two lists in both directions. The second loop finds rows whose class no longer
// registers, which AwayFromDefaults() would never visit.
TEST_F(ProcessStateTest, EveryRegisteredClassHasItsDefaultsChecked) {
    for (const std::string& name : engine::ProcessState::Names())
        EXPECT_TRUE(Defaults().count(name)) << name << " registers a reset; add its defaults to this test";
    for (const auto& [name, atDefaults] : Defaults()) {
        // Held in a local so that begin() and end() below belong to the same container.
        auto names = engine::ProcessState::Names();
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " no longer registers";
    }
}

// Works in three stages: at the defaults, every class moved off them, then reset. Without the
// middle stage, a class the run never touched would pass the last check even if its reset did
// nothing.
TEST_F(ProcessStateTest, AFarmRunFollowedByTheResetLeavesEveryClassAtItsDefaults) {
    EXPECT_EQ(AwayFromDefaults(), "") << "a fresh fixture starts at the defaults";

    RegisterFarmScenes(world);
    // No line in this test assigns RenderSettings, SpriteLibrary or AdvertisingManager, so the
    // check before the reset relies on calls such as this load to move them.
    world.LoadScene(kFarmSceneIndex);
    Frames(5);
    engine::Input::SetAxis("Vertical", 1.f);
    engine::Input::SetKey(engine::KeyCode::W, true);
    engine::Input::SetMousePosition({100, 200});
    engine::Input::AddText("x");
    Seconds(1);
    // What other play leaves behind: a job under way, coins earned, the shop on another seed, the
    // harvester at the selling point, a quieter listener, another gravity.
    GameManager::StartJob = GameManager::CanStartJob = GameManager::FreezeGamePlay = true;
    // The values from here on must differ from those the table tests for: 42 and not 0, harvesting
    // and not plowing, "wheat" and not "corn".
    GameManager::TimeLeft = 42;
    MapController::IsMapOn = true;
    GameManager::Job = JobToDo::harvesting;
    GameManager::selectedVehicleID = 3;
    ShopsManager::Earn(Currency::GC, 10);
    ShopsManager::Earn(Currency::SC, 10);
    ShopsManager::Earn(Currency::Cash, 10);
    ShopKeys::SeedSelected = "wheat";
    ComingDirection::RightSide = ComingDirection::LeftSide = true;
    // The default here is true, and FirstTime's is false, so both are set the opposite way round
    // from the flags above.
    MenuManager::JustStartedGame = false; // the intro was seen, the menu visited
    MenuManager::FirstTime = true;
    OptimizeGame::QualityCeiling = 0; // a small machine
    engine::AudioListener::volume = 0.5f;
    engine::AudioListener::pause = true;
    engine::Physics::gravity = {0, -1, 0};
    engine::Physics::queriesHitTriggers = false;
    // A visit to the racing kit: its records filled, a stored race number out of range noted.
    racing::FillRacingRecords(racing::ReadRacingData());
    // 99 is out of range for the lookup with 4 on the next line, which gives StoredValues
    // something to log. A number within range would leave LoggedNothing() true and fail the check
    // before the reset.
    racing::keys::RaceNumber.Set(99);
    racing::StoredValues::Index(racing::keys::RaceNumber, 4);
    racing::Mako_SceneManager::computerDrivesPlayer = true;
    racing::Mako_RotateAround::isDrag = racing::Mako_RotateAround::isMousePressed = true; // a drag in the garage
    Frames(1);

    std::string away = AwayFromDefaults();
    // The trailing space in the search keeps "Input" from being found inside "InputData ".
    for (const std::string& name : engine::ProcessState::Names())
        EXPECT_NE(away.find(name + " "), std::string::npos) << name << " was not changed by the run";

    // The farm is still loaded here, so the reset itself has to clear what the scene set, such as
    // the AdvertisingManager instance. No frame runs before the check, since a step could write
    // these values again.
    engine::ResetProcessState();
    EXPECT_EQ(AwayFromDefaults(), "");
}

} // namespace
} // namespace farm
