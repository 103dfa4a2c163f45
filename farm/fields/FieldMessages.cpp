/*
 * Chooses the pop-up texts for a field from its stored status, without keeping state or touching
 * the game. Both entry functions first turn the status text into the enum and then switch on it;
 * the one for machines also weighs the machine's job, its load and the growth flag. A text that
 * names no status gives the tractor a bare title and a machine no answer at all.
 */
#include "farm/fields/FieldMessages.h"

namespace farm {

namespace {

const std::string kWrongMachinery = "Wrong Machinery!";
const std::string kMissionStart = "MISSION START!";

// Makes a std::string of the name, so the messages can join it with +.
std::string Crop(CropToGrow crop) { return std::string(CropName(crop)); }

// The number goes in unclamped, so a countdown that has run over reads as 0 or negative minutes.
std::string NotGrownForSpraying(int minutes) {
    return "Crop is not fully grown for spraying!\nPlease comeback in " + std::to_string(minutes) + " minutes";
}
std::string NotGrownForHarvesting(int minutes) {
    return "Crop is not fully grown for harvesting!\nPlease comeback in " + std::to_string(minutes) + " minutes";
}

MachineArrival Start(std::string mesg) { return {ArrivalOutcome::StartJob, {kMissionStart, std::move(mesg)}}; }
MachineArrival Warn(std::string title, std::string mesg) {
    return {ArrivalOutcome::Warning, {std::move(title), std::move(mesg)}};
}

const char* kBringSprayer = "You come up with wrong \nmachinery!\nPlease bring sprayer to \nspray this field";

} // namespace

PopUpText TractorArrivalText(std::string_view storedStatus, CropToGrow fieldCrop, int minutesLeft) {
    const auto status = StatusFromName(storedStatus);
    // The title comes with an empty message, so a caller that copies both into its labels also
    // clears what stood there before.
    if (!status) return {kWrongMachinery, ""};
    switch (*status) {
    case fieldCurrentStatus::fresh: return {kWrongMachinery, "Please attached plower to \nplow this field"};
    case fieldCurrentStatus::soiled:
        return {kWrongMachinery, "Please attached seeder filled \nwith " + Crop(fieldCrop) + " to seed this\n field"};
    case fieldCurrentStatus::seeded: return {"Too Early!", NotGrownForSpraying(minutesLeft)};
    case fieldCurrentStatus::canstartspraying: return {kWrongMachinery, "Please attached sprayer to \nspray this field"};
    case fieldCurrentStatus::sprayed: return {"Too Early!", NotGrownForHarvesting(minutesLeft)};
    case fieldCurrentStatus::canstartharvesting:
        return {kWrongMachinery, "Please bring harvestor to \nharvest this field "};
    // Nothing is left to do here: no message rather than the last pop-up's.
    case fieldCurrentStatus::harvested:
    case fieldCurrentStatus::barren: break;
    }
    return {kWrongMachinery, ""};
}

// Gives StartJob only when machine, load and flags all fit the status. The caller has to look at
// the outcome, since Nothing comes with empty texts.
MachineArrival MachineArrivalText(std::string_view storedStatus, JobToDo machine, CropToGrow seederCrop,
                                  CropToGrow fieldCrop, bool sprayingFlag, bool harvestorIsFull, int minutesLeft) {
    const auto status = StatusFromName(storedStatus);
    if (!status) return {};
    switch (*status) {
    case fieldCurrentStatus::fresh:
        if (machine == JobToDo::plowing)
            return Start("Your time starts now!\nPlease complete plouging task in this field in given time.");
        return Warn(kWrongMachinery, "You come up with wrong \nmachinery!\nPlease bring plougher \nto plough this field.");
    case fieldCurrentStatus::soiled:
        if (machine != JobToDo::seeding)
            return Warn(kWrongMachinery, "You come up with wrong \nmachinery!\nPlease bring seeder \nto seed this field");
        // The check for none matters when the field's own crop is none too: without it an empty
        // seeder would match and start the job. An empty seeder gets the same warning as one with
        // another crop.
        if (seederCrop != CropToGrow::none && seederCrop == fieldCrop)
            return Start("Your time starts now!\nPlease complete seeding task in this field in given time.");
        return Warn("WRONG SEED!", "This is " + Crop(fieldCrop) + " field \nPlease fill seeder with\n" + Crop(fieldCrop) +
                                       " by visiting a shop.");
    case fieldCurrentStatus::seeded:
    case fieldCurrentStatus::canstartspraying:
        // For a sprayer the flag decides, not which of the two statuses is stored: a seeded field
        // with the flag set starts the job, and canstartspraying without it still warns that it is
        // too early.
        if (machine == JobToDo::spraying) {
            if (sprayingFlag)
                return Start("Your time starts now!\nPlease complete spraying task crops\n in this field in given\ntime");
            return Warn("TOO EARLY!", NotGrownForSpraying(minutesLeft));
        }
        // Another machine hears about the waiting time only while the crop is still growing; once
        // it can be sprayed, it is told to bring the sprayer.
        if (*status == fieldCurrentStatus::seeded && !sprayingFlag)
            return Warn("TOO EARLY!", NotGrownForSpraying(minutesLeft));
        return Warn(kWrongMachinery, kBringSprayer);
    case fieldCurrentStatus::sprayed:
        // The right machine at the wrong time gets the remaining minutes; other machines are told
        // both that they are early and what to bring.
        if (machine == JobToDo::harvesting) return Warn("Too Early!", NotGrownForHarvesting(minutesLeft));
        return Warn(kWrongMachinery, "You come up too early\nwith wrong machinery!\nPlease bring harvestor \nand come "
                                     "when crop is \nfully grown!");
    case fieldCurrentStatus::canstartharvesting:
        if (machine != JobToDo::harvesting)
            return Warn(kWrongMachinery,
                        "You come up with wrong \nmachinery!\nPlease bring harvestor for \nharvesting this field.");
        // Tested after the machine type, so only a harvester is told to empty itself, and before
        // the start, so a full one cannot begin.
        if (harvestorIsFull)
            return Warn("EMPTY HARVESTOR!",
                        "Harvestor is full! \nPlease sell crop in market \nto empty the harvestor\n");
        return Start("Your time starts now!\nPlease complete harvesting crops\nin this field in given\ntime");
    case fieldCurrentStatus::harvested:
        // The trolley's job takes a harvested field to barren; without this start it could never begin.
        if (machine == JobToDo::selling)
            return Start("Your time starts now!\nPlease complete clearing task in this field in given time.");
        // Other machines at a harvested field get outcome Nothing rather than a warning.
        break;
    case fieldCurrentStatus::barren: break;
    }
    return {};
}

} // namespace farm
