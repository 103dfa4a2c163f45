/*
 * Returns a stored integer, or the caller's default without one.
 */
#include "platform/vehicle/VehiclePrefs.h"

#include "platform/engine/PlayerPrefs.h"

namespace engine {

int ReadVehiclePref(const std::string& key, int def) { return PlayerPrefs::GetInt(key, def); }

} // namespace engine
