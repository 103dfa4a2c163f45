#pragma once
// The three stored settings the driving package reads, defined once here; the game refers to these.
#include "platform/engine/PrefKey.h"

namespace engine::VehicleKeys {

inline const IntKey ControlID{"ControlID", 0}; // on-screen layout, 0..3
inline const IntKey Sounds{"Sounds", 0};       // 0 = sound effects on
inline const IntKey AvatarID{"AvatarID", 0};   // chosen avatar from 1; 0 = none

// The one reading of the "Sounds" setting: anything but 0 is off.
inline bool SoundEffectsOn() { return Sounds.Get() == 0; }

} // namespace engine::VehicleKeys
