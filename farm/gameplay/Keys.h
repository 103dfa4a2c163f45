#pragma once
// Every key of the saved farm game, in one place: its text, its kind and the value a reader assumes
// when it is absent. Nothing else in the game types a key's text. Composite keys (a fixed prefix
// followed directly by a number, a job, crop, field or machine name) are built only by ComposeKey,
// through the families below. The keys that the driving package and the advertising manager read
// are theirs; the farm names them here through their definitions.
#include <string>
#include <string_view>

#include "platform/ads/AdvertKeys.h"
#include "platform/engine/PrefKey.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace farm {

using engine::ComposeKey;
using engine::FloatKey;
using engine::IntKey;
using engine::KeyFamily;
using engine::TextFlagKey;
using engine::TextKey;

namespace keys {

// Profile and progress.
inline const TextKey PlayerName{"PlayerName", ""};
using engine::VehicleKeys::AvatarID;
inline const IntKey FarmerSelected{"FarmerSelected", 0};
inline const IntKey ProfileSelected{"ProfileSelected", 0};
inline const IntKey TotalXP{"TotalXP", 0};
inline const IntKey SomeProgressMaded{"SomeProgressMaded", 0};

// Vehicles, machines and positions.
inline const IntKey VehicleId{"VehicleId", 0};
inline const KeyFamily<IntKey> IsTractorBought{"IsTractorBought", 0};  // + tractor index
inline const KeyFamily<IntKey> MachineBought{"MachineBought", 0};      // + job name
inline const IntKey MachineAttached{"MachineAttached", 0};
inline const TextKey MachineName{"MachineName", ""};
inline const TextKey JobToDo{"JobToDo", "plowing"};
inline const IntKey SwitchToHarvi{"SwitchToHarvi", 0};
inline const FloatKey LastPos{"LastPos", 0.f};
inline const FloatKey LastXPos{"LastXPos", 0.f};
inline const FloatKey LastYPos{"LastYPos", 0.f};
inline const FloatKey LastZPos{"LastZPos", 0.f};
inline const FloatKey LastXRot{"LastXRot", 0.f};
inline const FloatKey LastYRot{"LastYRot", 0.f};
inline const FloatKey LastZRot{"LastZRot", 0.f};
// + ObjectName. Absent: the matching coordinate of the object's StartingPos, so read with Get(home).
inline const KeyFamily<FloatKey> Xpos{"Xpos", 0.f};
inline const KeyFamily<FloatKey> Ypos{"Ypos", 0.f};
inline const KeyFamily<FloatKey> Zpos{"Zpos", 0.f};
inline const KeyFamily<FloatKey> Xrot{"Xrot", 0.f};
inline const KeyFamily<FloatKey> Yrot{"Yrot", -110.f};
inline const KeyFamily<FloatKey> Zrot{"Zrot", 0.f};
inline const TextFlagKey HarvestorIsFull{"HarvestorIsFull", false};
inline const TextKey CropInSeeder{"CropInSeeder", ""};
inline const KeyFamily<IntKey> SacksInInventory{"SacksInInventory", 0};  // + crop name

// Jobs and fields (+ fieldName).
inline const KeyFamily<TextKey> CurrentStatus{"CurrentStatus", "notAssigned"};
inline const KeyFamily<TextFlagKey> CropIsfullyGrown{"CropIsfullyGrown", false};
inline const KeyFamily<TextFlagKey> CropIsfullyGrownForSpraying{"CropIsfullyGrownForSpraying", false};
inline const KeyFamily<FloatKey> Scale{"Scale", 0.f};
inline const KeyFamily<TextKey> CropTimerForSpraying{"CropTimerForSpraying", ""};
inline const KeyFamily<TextKey> CropTimerForHarvesting{"CropTimerForHarvesting", ""};
inline const KeyFamily<IntKey> TimeforJobOfField{"TimeforJob", 0};
inline const IntKey TimeforJob{"TimeforJob", 0};
inline const TextKey CurrentJobField{"CurrentJobField", ""};
inline const IntKey TimerStarts{"TimerStarts", 0};
inline const IntKey SCForTask{"SCForTask", 99};
inline const IntKey GCForTask{"GCForTask", 99};

// Market and wallet. The wallet and price key texts are ShopKeys' constants.
inline const KeyFamily<IntKey> Lifetime{"Total", 0};  // + wallet key
inline const IntKey Timer{"Timer", 0};
inline const IntKey FirstTime{"FirstTime", 0};
// A crop's price at a shop, and whether the last re-draw raised it.
inline IntKey Price(std::string_view priceKey, int shop) { return {ComposeKey(priceKey, shop), 0}; }
inline IntKey PriceStatus(std::string_view priceKey, int shop) {
    return {ComposeKey(ComposeKey(priceKey, "status"), shop), 0};
}

// Settings.
using engine::VehicleKeys::Sounds;
using engine::VehicleKeys::SoundEffectsOn;
// The farm's ambience goes silent only for the stored "off" (1); other values leave it playing.
inline bool AmbienceOn() { return Sounds.Get() != 1; }
inline const IntKey Music{"Music", 0};
inline const IntKey Graphics{"Graphics", 0};
using engine::VehicleKeys::ControlID;

// Tutorial.
inline const IntKey TutorialID{"TutorialID", 0};
inline const IntKey TutorialTimer{"TutorialTimer", 5};

// Advert requests.
using ads::keys::LoadAdCallDB;
using ads::keys::LvlCompleteAdCallDB;
using ads::keys::LvlFailedAdCallDB;
using ads::keys::PauseAdCallDB;
using ads::keys::Rescue;
using ads::keys::RewardAdCallDB;
using ads::keys::RewardWacthed;

} // namespace keys

// Reward purpose codes in "Rescue".
enum class RescueCode { DoubleReward = 0, RescueCurrent = 1, RescueAll = 2, FarmFreeCoins = 3, MenuFreeCoins = 4 };

} // namespace farm
