#pragma once
// The bought colours of each car, 0..1, by car index.
#include <vector>

#include "platform/engine/ProcessState.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

class VehicleColourData : public WholeRunRecord<VehicleColourData> {
public:
    static inline const bool registered_ = engine::ProcessState::Register("VehicleColourData", &VehicleColourData::ResetStatics);

    std::vector<float> redValues, blueValues, greenValues;
    std::vector<float> redGlowValues, blueGlowValues, greenGlowValues;
    std::vector<float> redGlassValues, blueGlassValues, greenGlassValues, alphaGlassValues;
    std::vector<float> redBrakeValues, blueBrakeValues, greenBrakeValues;
    std::vector<float> redRimValues, blueRimValues, greenRimValues;

    // Every array sized for `cars`, new entries 0.
    void Resize(int cars);
};

} // namespace racing
