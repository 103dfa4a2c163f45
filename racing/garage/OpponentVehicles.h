#pragma once
// The computer racers: their names and the templates of their cars.
#include <string>
#include <vector>

#include "platform/engine/ProcessState.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

class OpponentVehicles : public WholeRunRecord<OpponentVehicles> {
public:
    static inline const bool registered_ = engine::ProcessState::Register("OpponentVehicles", &OpponentVehicles::ResetStatics);

    std::vector<std::string> opponentNames;
    std::vector<std::string> vehicles; // template names
};

} // namespace racing
