#pragma once
// The player's cars and the garage's prices; arrays by car index. Materials are shared by a car's
// race template and its garage model, so a colour bought in the garage is the race car's colour.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/engine/ProcessState.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

// The neon glow under a race car as its template starts it.
struct GlowLight {
    engine::Color startColor{0, 0, 0, 0.1f};
};

class PlayableVehicles : public WholeRunRecord<PlayableVehicles> {
public:
    static inline const bool registered_ = engine::ProcessState::Register("PlayableVehicles", &PlayableVehicles::ResetStatics);

    int startingCurrency = 0;
    int paintPrice = 0, brakeColorPrice = 0, rimColorPrice = 0, glassColorPrice = 0, glowPrice = 0;
    int upgradeSpeedPrice = 0, upgradeAccelerationPrice = 0, upgradeBrakesPrice = 0, upgradeTiresPrice = 0,
        upgradeSteeringPrice = 0;
    int currentVehicleNumber = 0;
    int numberOfCars = 0;
    std::string playerName = "Player";
    std::vector<std::string> vehicles; // template names of the drivable cars
    std::vector<std::string> vehicleNames;
    std::vector<int> price;
    std::vector<engine::MaterialPtr> carMaterial, brakeMaterial, glassMaterial, rimMaterial;
    std::vector<std::shared_ptr<GlowLight>> carGlowLight;
    std::vector<bool> carUnlocked;
    std::vector<int> topSpeedLevel, torqueLevel, brakeTorqueLevel, tireTractionLevel, steerSensitivityLevel;

    static constexpr int kTopLevel = 9;
};

} // namespace racing
