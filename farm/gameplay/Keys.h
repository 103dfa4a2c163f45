#pragma once
// Every key of the saved farm game, in one place: its text, its kind and the value a reader assumes
// when it is absent. Nothing else in the game types a key's text. Composite keys (a fixed prefix
// followed directly by a number, a job, crop, field or machine name) are built only by ComposeKey,
// through the families below.
//
// Header-only on purpose: the advertising manager, a platform binding, serves the advert flags
// defined here.
#include <string>
#include <string_view>

#include "platform/engine/PlayerPrefs.h"

namespace farm {

inline std::string ComposeKey(std::string_view prefix, std::string_view suffix) {
    std::string key(prefix);
    key += suffix;
    return key;
}
inline std::string ComposeKey(std::string_view prefix, int number) { return ComposeKey(prefix, std::to_string(number)); }

struct IntKey {
    std::string text;
    int absent = 0;
    int Get() const { return engine::PlayerPrefs::GetInt(text, absent); }
    int Get(int whenAbsent) const { return engine::PlayerPrefs::GetInt(text, whenAbsent); }
    void Set(int v) const { engine::PlayerPrefs::SetInt(text, v); }
};

struct FloatKey {
    std::string text;
    float absent = 0.f;
    float Get() const { return engine::PlayerPrefs::GetFloat(text, absent); }
    float Get(float whenAbsent) const { return engine::PlayerPrefs::GetFloat(text, whenAbsent); }
    void Set(float v) const { engine::PlayerPrefs::SetFloat(text, v); }
};

struct TextKey {
    std::string text;
    std::string absent;
    std::string Get() const { return engine::PlayerPrefs::GetString(text, absent); }
    void Set(const std::string& v) const { engine::PlayerPrefs::SetString(text, v); }
};

// A boolean kept as the texts "true"/"false".
struct TextFlagKey {
    std::string text;
    bool absent = false;
    bool Get() const { return engine::PlayerPrefs::GetString(text, absent ? "true" : "false") == "true"; }
    void Set(bool v) const { engine::PlayerPrefs::SetString(text, v ? "true" : "false"); }
};

// Keys made of a prefix and a suffix; every member of a family shares the prefix's absent value.
template <class K>
struct KeyFamily {
    std::string prefix;
    decltype(K::absent) absent{};
    K operator()(std::string_view suffix) const { return K{ComposeKey(prefix, suffix), absent}; }
    K operator()(int number) const { return K{ComposeKey(prefix, number), absent}; }
};

namespace keys {

// Profile and progress.
inline const TextKey PlayerName{"PlayerName", ""};
inline const IntKey AvatarID{"AvatarID", 0};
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
inline const IntKey Sounds{"Sounds", 0};
inline const IntKey Music{"Music", 0};
inline const IntKey Graphics{"Graphics", 0};
inline const IntKey ControlID{"ControlID", 0};

// Tutorial.
inline const IntKey TutorialID{"TutorialID", 0};
inline const IntKey TutorialTimer{"TutorialTimer", 5};

// Advert requests.
inline const IntKey LoadAdCallDB{"LoadAdCallDB", 0};
inline const IntKey PauseAdCallDB{"PauseAdCallDB", 0};
inline const IntKey LvlCompleteAdCallDB{"LvlCompleteAdCallDB", 0};
inline const IntKey LvlFailedAdCallDB{"LvlFailedAdCallDB", 0};
inline const IntKey RewardAdCallDB{"RewardAdCallDB", 0};
inline const IntKey Rescue{"Rescue", 0};
inline const IntKey RewardWacthed{"RewardWacthed", 0};

} // namespace keys

// Reward purpose codes in "Rescue".
enum class RescueCode { DoubleReward = 0, RescueCurrent = 1, RescueAll = 2, FarmFreeCoins = 3, MenuFreeCoins = 4 };

} // namespace farm
