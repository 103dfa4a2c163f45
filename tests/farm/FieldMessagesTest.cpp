// What a field says to a machine at its entrance, by stored status, machine and load.
#include <gtest/gtest.h>

#include "farm/fields/FieldMessages.h"

namespace farm {
namespace {

using J = JobToDo;
using C = CropToGrow;
using O = ArrivalOutcome;

// Checks, without building a farm, what MachineArrivalText decides for a machine at a field's
// entrance. Each row gives a stored status, the machine and its load, and the outcome expected:
// the job starts, a warning says what is wrong, or nothing is said. Texts are compared whole, with
// their line breaks, capitals and spelling, so a change of wording needs its row changed as well.
TEST(FieldMessagesTest, MachinesAtTheEntranceStartOrAreToldWhy) {
    struct Row {
        const char* status;
        J machine;
        // Set against a field that grows rice in every row: a seeder with rice starts on soiled
        // ground, while one with corn or with nothing is told WRONG SEED!
        C seederCrop;
        // For a sprayer the flag decides, not which of the two statuses is stored: with it set
        // even a seeded field starts the job, and without it canstartspraying is still too early.
        // The full flag turns away a harvester that could otherwise start.
        bool sprayingFlag, harvestorIsFull;
        O outcome;
        const char* title;
        const char* mesg;
    };
    const char* bringSprayer = "You come up with wrong \nmachinery!\nPlease bring sprayer to \nspray this field";
    // The 7 is the minutes value handed to the call below, which passes it through to the text
    // unchanged.
    const char* tooEarly = "Crop is not fully grown for spraying!\nPlease comeback in 7 minutes";
    // Other machines at a growing crop are told to bring a sprayer once the status is
    // canstartspraying or the flag is set; a plower at a seeded field without the flag hears that
    // it is too early.
    const Row rows[] = {
        {"fresh", J::plowing, C::none, false, false, O::StartJob, "MISSION START!",
         "Your time starts now!\nPlease complete plouging task in this field in given time."},
        {"fresh", J::selling, C::none, false, false, O::Warning, "Wrong Machinery!",
         "You come up with wrong \nmachinery!\nPlease bring plougher \nto plough this field."},
        {"soiled", J::seeding, C::rice, false, false, O::StartJob, "MISSION START!",
         "Your time starts now!\nPlease complete seeding task in this field in given time."},
        {"soiled", J::seeding, C::corn, false, false, O::Warning, "WRONG SEED!",
         "This is rice field \nPlease fill seeder with\nrice by visiting a shop."},
        {"soiled", J::seeding, C::none, false, false, O::Warning, "WRONG SEED!",
         "This is rice field \nPlease fill seeder with\nrice by visiting a shop."},
        {"soiled", J::plowing, C::none, false, false, O::Warning, "Wrong Machinery!",
         "You come up with wrong \nmachinery!\nPlease bring seeder \nto seed this field"},
        {"seeded", J::spraying, C::none, true, false, O::StartJob, "MISSION START!",
         "Your time starts now!\nPlease complete spraying task crops\n in this field in given\ntime"},
        {"canstartspraying", J::spraying, C::none, true, false, O::StartJob, "MISSION START!",
         "Your time starts now!\nPlease complete spraying task crops\n in this field in given\ntime"},
        {"canstartspraying", J::spraying, C::none, false, false, O::Warning, "TOO EARLY!", tooEarly},
        {"seeded", J::harvesting, C::none, true, false, O::Warning, "Wrong Machinery!", bringSprayer},
        {"seeded", J::plowing, C::none, false, false, O::Warning, "TOO EARLY!", tooEarly},
        {"canstartspraying", J::selling, C::none, false, false, O::Warning, "Wrong Machinery!", bringSprayer},
        {"sprayed", J::harvesting, C::none, false, false, O::Warning, "Too Early!",
         "Crop is not fully grown for harvesting!\nPlease comeback in 7 minutes"},
        {"sprayed", J::spraying, C::none, false, false, O::Warning, "Wrong Machinery!",
         "You come up too early\nwith wrong machinery!\nPlease bring harvestor \nand come when crop is \nfully "
         "grown!"},
        {"canstartharvesting", J::harvesting, C::none, false, false, O::StartJob, "MISSION START!",
         "Your time starts now!\nPlease complete harvesting crops\nin this field in given\ntime"},
        {"canstartharvesting", J::harvesting, C::none, false, true, O::Warning, "EMPTY HARVESTOR!",
         "Harvestor is full! \nPlease sell crop in market \nto empty the harvestor\n"},
        {"canstartharvesting", J::seeding, C::rice, false, false, O::Warning, "Wrong Machinery!",
         "You come up with wrong \nmachinery!\nPlease bring harvestor for \nharvesting this field."},
        // The trolley clears a harvested field; every other machine there is told nothing.
        {"harvested", J::selling, C::none, false, false, O::StartJob, "MISSION START!",
         "Your time starts now!\nPlease complete clearing task in this field in given time."},
        {"harvested", J::plowing, C::none, false, false, O::Nothing, "", ""},
        {"barren", J::selling, C::none, false, false, O::Nothing, "", ""},
        {"barren", J::plowing, C::none, false, false, O::Nothing, "", ""},
        {"notAssigned", J::plowing, C::none, false, false, O::Nothing, "", ""},
    };
    for (const Row& r : rows) {
        // Names the status and machine in a failure, since all the rows share the checks below.
        SCOPED_TRACE(std::string(r.status) + " / " + std::string(JobName(r.machine)));
        const MachineArrival a =
            MachineArrivalText(r.status, r.machine, r.seederCrop, C::rice, r.sprayingFlag, r.harvestorIsFull, 7);
        EXPECT_EQ(a.outcome, r.outcome);
        // Checked for silent arrivals too: the Nothing outcome must come with an empty title and
        // message.
        EXPECT_EQ(a.text.title, r.title);
        EXPECT_EQ(a.text.mesg, r.mesg);
    }
}

} // namespace
} // namespace farm
