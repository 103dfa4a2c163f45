/*
 * Resizes all sixteen colour channel arrays together, so one car index fits each of them; entries
 * that remain keep their values, and a negative count empties the arrays.
 */
#include "racing/garage/VehicleColourData.h"

#include <cstddef>

namespace racing {

void VehicleColourData::Resize(int cars) {
    const std::size_t n = cars > 0 ? static_cast<std::size_t>(cars) : 0;
    for (auto* a : {&redValues, &blueValues, &greenValues, &redGlowValues, &blueGlowValues, &greenGlowValues,
                    &redGlassValues, &blueGlassValues, &greenGlassValues, &alphaGlassValues, &redBrakeValues,
                    &blueBrakeValues, &greenBrakeValues, &redRimValues, &blueRimValues, &greenRimValues})
        a->resize(n, 0.f);
}

} // namespace racing
