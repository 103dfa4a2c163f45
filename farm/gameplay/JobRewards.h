#pragma once
// What a won job pays beyond "SCForTask": switching a harvesting or trolley job on stores no
// reward of its own, so these jobs pay their own amounts. The scene sets them from data/market.json.
#include "farm/gameplay/FarmNames.h"

namespace farm {

struct JobRewards {
    int harvesting = 249; // silver coins
    int selling = 99;     // silver coins, the trolley's clearing job
    int xpPerWonJob = 17;
};

} // namespace farm
