#pragma once
// Every key of the racing kit's saved state, in one place: its text, its kind and the value a
// reader assumes when it is absent. v is a car index and r a race index appended in decimal; a
// race name is appended unchanged. Nothing else in the kit types a key's text. The farm's keys are
// its own; the two never share a key.
#include <string>
#include <vector>

#include "platform/engine/PrefKey.h"

namespace racing {

using engine::FloatKey;
using engine::IntKey;
using engine::KeyFamily;
using engine::TextKey;

namespace keys {

inline const TextKey CURRENTVERSION{"CURRENTVERSION", ""};
inline constexpr const char* kCurrentVersion = "1.04";

// Balance and cars. "Currency" absent reads as the record's starting balance.
inline const IntKey Currency{"Currency", 0};
inline const IntKey VehicleNumber{"Vehicle Number", 0};
inline const KeyFamily<IntKey> CarUnlocked{"Car Unlocked", 0};
inline const KeyFamily<IntKey> CarTopSpeedLevel{"CarTopSpeedLevel", 0};
inline const KeyFamily<IntKey> CarTorqueLevel{"CarTorqueLevel", 0};
inline const KeyFamily<IntKey> CarBrakeLevel{"CarBrakeLevel", 0};
inline const KeyFamily<IntKey> CarTireTractionLevel{"CarTireTractionLevel", 0};
inline const KeyFamily<IntKey> CarSteerSensitivityLevel{"CarSteerSensitivityLevel", 0};

// Colours, 0..1.
inline const KeyFamily<FloatKey> Red{"Red", 1.f};
inline const KeyFamily<FloatKey> Green{"Green", 1.f};
inline const KeyFamily<FloatKey> Blue{"Blue", 1.f};
inline const KeyFamily<FloatKey> RedGlow{"RedGlow", 0.f};
inline const KeyFamily<FloatKey> GreenGlow{"GreenGlow", 0.f};
inline const KeyFamily<FloatKey> BlueGlow{"BlueGlow", 0.f};
inline const KeyFamily<FloatKey> RedBrake{"RedBrake", 1.f};
inline const KeyFamily<FloatKey> GreenBrake{"GreenBrake", 1.f};
inline const KeyFamily<FloatKey> BlueBrake{"BlueBrake", 1.f};
inline const KeyFamily<FloatKey> RedRim{"RedRim", 1.f};
inline const KeyFamily<FloatKey> GreenRim{"GreenRim", 1.f};
inline const KeyFamily<FloatKey> BlueRim{"BlueRim", 1.f};
inline const KeyFamily<FloatKey> RedGlass{"RedGlass", 1.f};
inline const KeyFamily<FloatKey> GreenGlass{"GreenGlass", 1.f};
inline const KeyFamily<FloatKey> BlueGlass{"BlueGlass", 1.f};
inline const KeyFamily<FloatKey> AlphaGlass{"AlphaGlass", 0.5f};

// Races. "Race r Laps" absent reads as the record's raceLaps[r]; the rewards as its raceRewards.
inline const IntKey RaceNumber{"Race Number", 0};
inline IntKey RaceLaps(int race) { return {"Race " + std::to_string(race) + " Laps", 0}; }
inline const IntKey RaceReward1{"Race Reward1", 0};
inline const IntKey RaceReward2{"Race Reward2", 0};
inline const IntKey RaceReward3{"Race Reward3", 0};
inline const KeyFamily<TextKey> RaceLock{"RaceLock", ""}; // + race name
inline constexpr const char* kUnlocked = "UNLOCKED";
inline const TextKey AutoUnlockNextRace{"AutoUnlockNextRace", "FALSE"};
inline const KeyFamily<FloatKey> BestTime{"Best Time", 9999.99f};
inline const TextKey GameMode{"Game Mode", ""};
inline constexpr const char* kSinglePlayer = "SINGLE PLAYER";
inline constexpr const char* kMultiplayer = "MULTIPLAYER";

// Settings and bookkeeping.
inline const TextKey Audio{"Audio", "ON"};
inline const IntKey Quality{"Quality", 0};
inline const IntKey NumberOfRaces{"NumberOfRaces", 0};
inline const KeyFamily<TextKey> RaceName{"RaceName", ""};
inline const TextKey HOSTDROP{"HOSTDROP", ""};
inline constexpr const char* kSceneReloaded = "SCENERELOADED";

// Every key text above for cars 0..cars-1 and races 0..races-1 with these names: what the version
// reset deletes. Nothing outside this list is ever touched by it.
std::vector<std::string> AllKeyTexts(int cars, const std::vector<std::string>& raceNames);

} // namespace keys
} // namespace racing
