#pragma once
// The races: names, locks, prices, prizes and the lap and racer counts; arrays by race index. The
// garage changes raceLaps and numberOfRacers; the race scene reads them and fills the per-race
// values at its start.
#include <string>
#include <vector>

#include "platform/engine/ProcessState.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

class RaceData : public WholeRunRecord<RaceData> {
public:
    static inline const bool registered_ = engine::ProcessState::Register("RaceData", &RaceData::ResetStatics);

    int numberOfRaces = 0;
    std::vector<std::string> raceNames;
    std::vector<bool> raceLocked;
    std::vector<int> unlockAmount;
    std::vector<int> firstPrize, secondPrize, thirdPrize; // per lap and per racer
    int raceNumber = 0;
    std::vector<int> raceLaps;
    std::vector<int> lapLimit;
    std::vector<int> raceRewards{0, 0, 0};
    std::vector<int> numberOfRacers;
    std::vector<int> racerLimit;
    int vehicleNumber = 0;
    float bestTime = 9999.99f;
    int currency = 0;

    // The scene a race opens: its index in decimal followed by its name.
    std::string SceneName(int race) const { return std::to_string(race) + raceNames[static_cast<size_t>(race)]; }
};

} // namespace racing
