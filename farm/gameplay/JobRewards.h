#pragma once
// What jobs pay: switching a ploughing, seeding or spraying job on stores its reward as "SCForTask";
// harvesting and trolley jobs store none, so they pay their own amounts. The scene sets them from
// data/market.json.
#include "farm/gameplay/FarmNames.h"

namespace farm {

struct JobRewards {
    int harvesting = 249; // silver coins
    int selling = 99;     // silver coins, the trolley's clearing job
    int xpPerWonJob = 17;
    // Silver coins stored as "SCForTask" when the job is switched on.
    int plowing = 99;
    int seeding = 149;
    int spraying = 199;
    int freeCoinsCash = 250; // cash for a watched free-coins advert

    // What switching `job` on stores as "SCForTask"; -1 for the jobs that pay their own amounts.
    int TaskCoins(JobToDo job) const {
        switch (job) {
        case JobToDo::plowing: return plowing;
        case JobToDo::seeding: return seeding;
        case JobToDo::spraying: return spraying;
        case JobToDo::harvesting:
        case JobToDo::selling: break;
        }
        return -1;
    }
};

} // namespace farm
