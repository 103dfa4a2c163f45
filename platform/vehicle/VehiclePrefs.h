#pragma once
// The three stored settings the driving package reads, and the one place it reads them.
#include <string>

namespace engine {

namespace VehicleKeys {
inline constexpr const char* ControlID = "ControlID"; // on-screen layout, 0..3
inline constexpr const char* Sounds = "Sounds";       // 0 = sound effects on
inline constexpr const char* AvatarID = "AvatarID";   // chosen avatar from 1; 0 = none
} // namespace VehicleKeys

int ReadVehiclePref(const std::string& key, int def);

} // namespace engine
