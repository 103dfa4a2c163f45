#pragma once
// What the farm manager asks of the won panel. GameWon (market) provides it: it pays into the
// wallet, which lives above the manager.
#include <string>

#include "platform/engine/Engine.h"

namespace farm {

class JobWonPanel : public engine::Component {
public:
    // Pays the silver coins and says what was done and what the field needs next.
    virtual void RewardCoins(int SilverCoins, const std::string& NewFieldStatus) = 0;
};

} // namespace farm
