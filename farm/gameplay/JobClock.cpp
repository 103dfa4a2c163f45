/*
 * Starts the single job clock from a field's stored limit, sharing it through saved keys and
 * GameManager's TimeLeft.
 */
#include "farm/gameplay/JobClock.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"

namespace farm {

bool StartJobClock(GameManager& gm, const std::string& fieldName) {
    if (keys::TimerStarts.Get() == 1) return false;
    keys::CurrentJobField.Set(fieldName);
    keys::TimerStarts.Set(1);
    // A field without a stored limit starts at 0.
    GameManager::TimeLeft = keys::TimeforJobOfField(fieldName).Get();
    keys::TimeforJob.Set(GameManager::TimeLeft);
    gm.JobClockStarted();
    gm.TimerForJob();
    return true;
}

} // namespace farm
