#pragma once
// The racing kit's designer data (data/racing/records.json): what fills the whole-run records, the
// sports-car tuning, each race's track and look, and the computer racers' cars. Read and checked
// whole before anything uses it: a bad file is a DataError naming the file and the entry.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/SportsCars.h"

namespace racing {

struct CarTuning {
    float mass = 1150;
    engine::Vector3 centerOfMass, colliderCenter, colliderSize{1.8f, 0.75f, 4.2f};
    float minEngineRPM = 900, maxEngineRPM = 7200;
    std::vector<float> gearRatios;
    float reverseGearRatio = 3.2f, finalDriveRatio = 3.7f, brakeForce = 16000, maxSteerAngle = 32, steerSpeed = 260;
    float suspensionRestLength = 0.18f, suspensionStiffness = 55, suspensionDamping = 4.5f, tyreGrip = 2.6f,
          shiftDelay = 0.25f;
    bool interpolate = false; // drawn smoothly between physics steps
};

struct CarEntry {
    std::string name;
    engine::CarModel model = engine::CarModel::Coupe;
    int price = 0;
    bool unlocked = false;
    float topSpeed = 200, engineTorque = 400;
};

struct RaceEntry {
    std::string name;
    bool locked = true;
    int unlockAmount = 0;
    int prizes[3] = {0, 0, 0};
    int laps = 1, lapLimit = 1, racers = 1, racerLimit = 1;
    std::vector<engine::Vector2> track; // a closed loop of corner points, metres on the ground
    float trackWidth = 12;
    engine::Color ground, verge, sky;
};

struct OpponentCar {
    engine::CarModel model = engine::CarModel::Coupe;
    engine::Color paint;
};

struct RacingData {
    std::vector<RaceEntry> races;
    int rewardsWhenUnset[3] = {0, 0, 0};
    int startingCurrency = 0;
    int paintPrice = 0, brakeColorPrice = 0, rimColorPrice = 0, glassColorPrice = 0, glowPrice = 0;
    int speedPrice = 0, accelerationPrice = 0, brakesPrice = 0, tiresPrice = 0, steeringPrice = 0;
    std::string playerName;
    std::vector<CarEntry> cars;
    CarTuning tuning;
    std::string musicSelection;
    std::vector<std::string> music;
    std::string menuSelect, menuBack, pauseKey;
    std::vector<std::string> opponentNames;
    std::vector<OpponentCar> opponents;
};

// Reads data/racing/records.json (or another file of the same form, for tests).
RacingData ReadRacingData(const std::string& file = "racing/records.json");

// Fills the whole-run records from the data unless this run already has them.
void FillRacingRecords(const RacingData& data);

// The template names of the player's cars and the computer racers' cars.
std::string PlayerCarTemplate(int car);
std::string OpponentCarTemplate(int car);

} // namespace racing
