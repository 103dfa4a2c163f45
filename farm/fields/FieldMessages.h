#pragma once
// What a field says to what arrives at it, by its stored status: the texts of the field pop-up.
#include <optional>
#include <string>
#include <string_view>

#include "farm/gameplay/FarmNames.h"

namespace farm {

struct PopUpText {
    std::string title;
    std::string mesg;
};

// A tractor without a machine. `minutesLeft` is the countdown's remaining minutes, shown as it is
// (0 or negative once the announced time has passed).
PopUpText TractorArrivalText(std::string_view storedStatus, CropToGrow fieldCrop, int minutesLeft);

// A machine at the field entrance: start the job (title "MISSION START!"), warn, or nothing.
enum class ArrivalOutcome { Nothing, StartJob, Warning };
struct MachineArrival {
    ArrivalOutcome outcome = ArrivalOutcome::Nothing;
    PopUpText text;
};
// `seederCrop` is the seeder's load (none when empty), `sprayingFlag` the field's stored
// "grown for spraying" flag, `harvestorIsFull` the stored harvester flag.
MachineArrival MachineArrivalText(std::string_view storedStatus, JobToDo machine, CropToGrow seederCrop,
                                  CropToGrow fieldCrop, bool sprayingFlag, bool harvestorIsFull, int minutesLeft);

} // namespace farm
