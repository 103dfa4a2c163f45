// A machine at work in a field: what it is told at the entrance, counting what it touches, completing
// the job, leaving and coming back. Vehicles drive through real trigger volumes.
#include <algorithm>

#include "platform/render/MeshRenderer.h"
#include "tests/farm/MachineTestScene.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;
using Status = fieldCurrentStatus;
using testing::FieldSpot;
using testing::MachineTest;

// ------------------------------------------------------------------ the arrival table

enum class Outcome { Start, Warn, Nothing };

// One row of the arrival table: what is stored and which machine arrives, then what the player
// must see. Start rows leave the title empty because their title is fixed in the test. The time
// limit is compared only for Start rows, so the others carry 0.
struct ArrivalCase {
    const char* name;
    JobToDo machine;
    Status status;
    CropToGrow seederCrop; // none: an empty seeder
    bool sprayingFlag;
    bool harvesterFull;
    Outcome outcome;
    const char* title;
    const char* mesg;
    float topSpeed; // the cap while the machine stands in the field
    int timeLimit;  // the field's limit for the job, when it starts
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

class MachineArrivalTest : public MachineTest, public ::testing::WithParamInterface<ArrivalCase> {};

// Stores the field's state, builds one corn field, drives the machine in and compares the pop-up,
// the keys and the job state with the row. The keys are written before the farm is built, so they
// are in place from its first frame.
TEST_P(MachineArrivalTest, TheFieldsStoredStatusDecidesWhatTheMachineIsTold) {
    const ArrivalCase& c = GetParam();
    const std::string field = "Field1";
    keys::CurrentStatus(field).Set(std::string(StatusName(c.status)));
    keys::CropIsfullyGrownForSpraying(field).Set(c.sprayingFlag);
    keys::HarvestorIsFull.Set(c.harvesterFull);
    // An empty seeder is stored as an empty text, not as the name of a crop called none.
    keys::CropInSeeder.Set(c.seederCrop == CropToGrow::none ? "" : std::string(CropName(c.seederCrop)));
    // The countdown towards spraying started 20 minutes ago, or the one towards harvest 15.
    if (c.status == Status::seeded) keys::CropTimerForSpraying(field).Set("2025-06-01 09:40:00");
    // Both countdowns last an hour at this clock. It reads 10:00, so a start at 09:40 leaves the
    // 40 minutes and a start at 09:45 the 45 minutes that the too-early messages promise.
    if (c.status == Status::sprayed) keys::CropTimerForHarvesting(field).Set("2025-06-01 09:45:00");
    BuildFarm({FieldSpot{field, c.status, CropToGrow::corn, {0, 0, 60}}});

    auto [vehicle, machine] = ArriveWith(c.machine, 6);

    // The cap depends on the machine, not on the outcome: sprayer and harvester get 5, plough,
    // seeder and trolley 10, even where the machine is turned away or nothing is said.
    EXPECT_EQ(TopSpeed(vehicle), c.topSpeed);
    // The wrong-seed warning is the one warning that still shows the field parts. The title is
    // wrapped in a string so that the texts are compared, not two pointers.
    EXPECT_EQ(fields[0]->FieldParts->activeSelf(), c.outcome == Outcome::Start || std::string(c.title) == "WRONG SEED!");
    switch (c.outcome) {
    case Outcome::Start:
        EXPECT_TRUE(popUp->activeSelf());
        EXPECT_EQ(Title(), "MISSION START!");
        EXPECT_EQ(Mesg(), c.mesg);
        EXPECT_EQ(keys::TimerStarts.Get(), 1);
        EXPECT_EQ(keys::CurrentJobField.Get(), field);
        // The limit belongs to the kind of job: 240 for ploughing, 260 for seeding, 180 for
        // spraying and 300 for harvesting.
        EXPECT_EQ(keys::TimeforJob.Get(), c.timeLimit);
        EXPECT_TRUE(Shown(engine::Ref<GameObject>(gm->JobButtonOf(c.machine))));
        EXPECT_TRUE(BoxesShown());
        // 0 means that a job is set up with nothing counted yet. -1, expected in the other two
        // outcomes, means that there is no job.
        EXPECT_EQ(machine->HowMuchfieldPartsDone, 0);
        // This is already true before the player switches the job on. It says that the machine
        // stands where it may work, while StartJob says that the work was switched on.
        EXPECT_TRUE(GameManager::CanStartJob);
        EXPECT_TRUE(GameManager::FreezeGamePlay) << "play stands still until the pop-up is closed";
        EXPECT_EQ(machine->DoingHarvesting, c.machine == JobToDo::harvesting);
        break;
    case Outcome::Warn:
        EXPECT_TRUE(popUp->activeSelf());
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Mesg(), c.mesg);
        EXPECT_EQ(keys::TimerStarts.Get(), 0);
        EXPECT_EQ(machine->HowMuchfieldPartsDone, -1);
        EXPECT_FALSE(Shown(engine::Ref<GameObject>(gm->JobButtonOf(c.machine))));
        EXPECT_TRUE(machine->DisplayOneWarning);
        EXPECT_TRUE(GameManager::FreezeGamePlay);
        break;
    // A harvested or barren field gives neither a job nor a warning, but the speed cap checked
    // above still applies.
    case Outcome::Nothing:
        EXPECT_FALSE(popUp->activeSelf());
        EXPECT_EQ(keys::TimerStarts.Get(), 0);
        EXPECT_EQ(machine->HowMuchfieldPartsDone, -1);
        break;
    }
}

// The line breaks and the spaces before them are part of the compared text. Two rows share it: a
// crop ready for spraying is met both as canstartspraying and as seeded with the grown flag set.
const char* const kBringSprayer = "You come up with wrong \nmachinery!\nPlease bring sprayer to \nspray this field";
// The crop named is the field's own, corn in this table, so an empty seeder and one filled with
// wheat get the same text.
const char* const kWrongSeed = "This is corn field \nPlease fill seeder with\ncorn by visiting a shop.";

// The lambda at the end turns the row names into test names, so they must be unique and hold only
// letters, digits and underscores. For a seeded field the spraying flag chooses the message:
// without it the sprayer is too early, with it the crop counts as ready.
INSTANTIATE_TEST_SUITE_P(
    Rows, MachineArrivalTest,
    ::testing::Values(
        ArrivalCase{"PloughAtFresh", JobToDo::plowing, Status::fresh, CropToGrow::none, false, false, Outcome::Start, "",
                    "Your time starts now!\nPlease complete plouging task in this field in given time.", 10, 240},
        ArrivalCase{"SprayerAtFresh", JobToDo::spraying, Status::fresh, CropToGrow::none, false, false, Outcome::Warn,
                    "Wrong Machinery!",
                    "You come up with wrong \nmachinery!\nPlease bring plougher \nto plough this field.", 5, 0},
        ArrivalCase{"TrolleyAtFresh", JobToDo::selling, Status::fresh, CropToGrow::none, false, false, Outcome::Warn,
                    "Wrong Machinery!",
                    "You come up with wrong \nmachinery!\nPlease bring plougher \nto plough this field.", 10, 0},
        ArrivalCase{"SeederWithTheFieldsCrop", JobToDo::seeding, Status::soiled, CropToGrow::corn, false, false,
                    Outcome::Start, "",
                    "Your time starts now!\nPlease complete seeding task in this field in given time.", 10, 260},
        ArrivalCase{"EmptySeeder", JobToDo::seeding, Status::soiled, CropToGrow::none, false, false, Outcome::Warn,
                    "WRONG SEED!", kWrongSeed, 10, 0},
        ArrivalCase{"SeederWithAnotherCrop", JobToDo::seeding, Status::soiled, CropToGrow::wheat, false, false,
                    Outcome::Warn, "WRONG SEED!", kWrongSeed, 10, 0},
        ArrivalCase{"PloughAtSoiled", JobToDo::plowing, Status::soiled, CropToGrow::none, false, false, Outcome::Warn,
                    "Wrong Machinery!", "You come up with wrong \nmachinery!\nPlease bring seeder \nto seed this field",
                    10, 0},
        ArrivalCase{"SprayerAtGrownCrop", JobToDo::spraying, Status::canstartspraying, CropToGrow::none, true, false,
                    Outcome::Start, "",
                    "Your time starts now!\nPlease complete spraying task crops\n in this field in given\ntime", 5, 180},
        ArrivalCase{"SprayerTooEarly", JobToDo::spraying, Status::seeded, CropToGrow::none, false, false, Outcome::Warn,
                    "TOO EARLY!", "Crop is not fully grown for spraying!\nPlease comeback in 40 minutes", 5, 0},
        ArrivalCase{"TrolleyAtGrownSeededCrop", JobToDo::selling, Status::seeded, CropToGrow::none, true, false,
                    Outcome::Warn, "Wrong Machinery!", kBringSprayer, 10, 0},
        ArrivalCase{"PloughAtCanStartSpraying", JobToDo::plowing, Status::canstartspraying, CropToGrow::none, true,
                    false, Outcome::Warn, "Wrong Machinery!", kBringSprayer, 10, 0},
        ArrivalCase{"HarvesterAtSprayed", JobToDo::harvesting, Status::sprayed, CropToGrow::none, false, false,
                    Outcome::Warn, "Too Early!",
                    "Crop is not fully grown for harvesting!\nPlease comeback in 45 minutes", 5, 0},
        ArrivalCase{"PloughAtSprayed", JobToDo::plowing, Status::sprayed, CropToGrow::none, false, false,
                    Outcome::Warn, "Wrong Machinery!",
                    "You come up too early\nwith wrong machinery!\nPlease bring harvestor \nand come when crop is "
                    "\nfully grown!",
                    10, 0},
        ArrivalCase{"EmptyHarvester", JobToDo::harvesting, Status::canstartharvesting, CropToGrow::none, false, false,
                    Outcome::Start, "",
                    "Your time starts now!\nPlease complete harvesting crops\nin this field in given\ntime", 5, 300},
        ArrivalCase{"FullHarvester", JobToDo::harvesting, Status::canstartharvesting, CropToGrow::none, false, true,
                    Outcome::Warn, "EMPTY HARVESTOR!",
                    "Harvestor is full! \nPlease sell crop in market \nto empty the harvestor\n", 5, 0},
        ArrivalCase{"SeederAtGrownCrop", JobToDo::seeding, Status::canstartharvesting, CropToGrow::corn, false, false,
                    Outcome::Warn, "Wrong Machinery!",
                    "You come up with wrong \nmachinery!\nPlease bring harvestor for \nharvesting this field.", 10, 0},
        ArrivalCase{"PloughAtHarvested", JobToDo::plowing, Status::harvested, CropToGrow::none, false, false,
                    Outcome::Nothing, "", "", 10, 0},
        ArrivalCase{"HarvesterAtBarren", JobToDo::harvesting, Status::barren, CropToGrow::none, false, false,
                    Outcome::Nothing, "", "", 5, 0}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ working a field

class MachineWorkTest : public MachineTest {
protected:
    // Tractor and machine outside Field1, the machine hitched.
    MachineJob* Rig(JobToDo job) {
        // Call this after BuildFarm, as the starting place is measured from field 0. The machine
        // is set down 8 behind the tractor before it is hitched.
        MakeTractor(Outside(0));
        MachineJob* m = MakeMachine(job, Outside(0) + Vector3{0, 0, -8});
        Hitch(m);
        return m;
    }
    // Into the field, the pop-up closed and the job switched on.
    void StartWorking(float along = 4) {
        // Needs a field whose status suits the machine, otherwise a warning comes up instead of
        // the start. The pop-up has to be closed before the job is switched on, because play
        // stands still while it is open.
        DriveTo(Inside(0, along));
        Frames(2);
        gm->ClosePanel(popUp);
        gm->StartingJobToggle();
    }
    // The tractor drives so that its machine (3.2 m behind) reaches `along` in Field1.
    void MachineTo(float along) { DriveTo(Inside(0, along + 3.2f)); }
    // The machine centred on part `i` of Field1: over it and short of the next.
    void MachineOver(int i) { MachineTo(PartAlong(0, i)); }
};

// With 20 parts each one is worth 5 %, so the limit can be hit exactly: 17 parts make 85 % and
// must not complete the job, 18 make 90 % and must.
TEST_F(MachineWorkTest, EachPartCountsOnceAndAJobCompletesOnlyAbove85Percent) {
    BuildFarm({FieldSpot{"Field1", Status::fresh, CropToGrow::corn, {0, 0, 60}, 20}});
    MachineJob* plough = Rig(JobToDo::plowing);
    StartWorking();
    // Read before any part is counted, so the check after completion measures only what this job
    // adds.
    const int xp = keys::TotalXP.Get();

    // Part numbers start at 0, so reaching part 9 means that ten parts were touched.
    MachineOver(9); // over the first ten parts
    EXPECT_EQ(plough->HowMuchfieldPartsDone, 10);
    MachineOver(2); // back over parts already done
    EXPECT_EQ(plough->HowMuchfieldPartsDone, 10) << "a part counts once per job";

    MachineOver(16); // the 17th part: 85 %
    EXPECT_EQ(plough->HowMuchfieldPartsDone, 17);
    EXPECT_DOUBLE_EQ(gm->JobDonePer, 85.0);
    // The label and the slider show the same share in two scales: a whole percentage as text, and
    // a fraction from 0 to 1 for the fill.
    EXPECT_EQ(gm->JobPerText->text, "85%");
    EXPECT_FLOAT_EQ(gm->JobPercentSlider->fillAmount, 0.85f);
    EXPECT_EQ(Stored(), "fresh") << "exactly 85 % does not complete";
    EXPECT_FALSE(gm->GameWinPanel->activeSelf());

    MachineOver(17); // the 18th: 90 %
    // Two more frames let the completion take effect before its results are read.
    Frames(2);
    EXPECT_EQ(Stored(), "soiled");
    EXPECT_TRUE(gm->GameWinPanel->activeSelf());
    EXPECT_EQ(keys::TotalXP.Get(), xp + 17);
    EXPECT_FALSE(gm->plowingButton->activeSelf());
    // Completion puts the machine back to having no job. Both job flags, the clock, the effects
    // and the trail have to be reset with it, or the next arrival would meet leftovers of this
    // job.
    EXPECT_EQ(plough->HowMuchfieldPartsDone, -1);
    EXPECT_FALSE(GameManager::StartJob);
    EXPECT_FALSE(GameManager::CanStartJob);
    EXPECT_EQ(keys::TimerStarts.Get(), 0);
    EXPECT_FALSE(plough->Effects->activeSelf());
    EXPECT_EQ(plough->CurrentTrailObject(), nullptr);
}

// Follows one job out of the field and back. Leaving must hide and stop what belongs to working,
// while the parts already counted and the running clock survive.
TEST_F(MachineWorkTest, LeavingTheFieldPausesTheWorkAndComingBackResumesIt) {
    BuildFarm({FieldSpot{"Field1", Status::fresh, CropToGrow::corn, {0, 0, 60}, 10}});
    MachineJob* plough = Rig(JobToDo::plowing);
    StartWorking();
    MachineOver(2);
    ASSERT_EQ(plough->HowMuchfieldPartsDone, 3);
    // The effects start about a second after the work does, so the wait has to be longer than
    // that.
    Seconds(1.2);
    EXPECT_TRUE(plough->Effects->activeSelf());

    DriveTo(Outside(0, 8));
    // 15 is the road speed, which replaces the plough's cap of 10 outside the field.
    EXPECT_EQ(TopSpeed(tractor), 15);
    // Only the permission to work is withdrawn here. StartJob stays set, which is why the work
    // goes on after the return without another press of the button.
    EXPECT_FALSE(GameManager::CanStartJob);
    EXPECT_FALSE(gm->plowingButton->activeSelf());
    EXPECT_FALSE(plough->Effects->activeSelf());
    EXPECT_FALSE(fields[0]->FieldParts->activeSelf());
    EXPECT_FALSE(plough->MachineAnimator()->GetBool("On"));
    EXPECT_TRUE(GameManager::StartJob) << "the job stays switched on";

    DriveTo(Inside(0, 4));
    Frames(2);
    EXPECT_FALSE(popUp->activeSelf()) << "the clock already runs: no second start";
    EXPECT_TRUE(gm->plowingButton->activeSelf());
    EXPECT_TRUE(GameManager::CanStartJob);
    EXPECT_TRUE(plough->MachineAnimator()->GetBool("On"));
    EXPECT_FALSE(plough->Effects->activeSelf()) << "the effects come a second later";
    Seconds(1.1);
    EXPECT_TRUE(plough->Effects->activeSelf());
    // Parts 0 to 4 have now been touched. The first three counted before the break and do not
    // count again, so the total is 5 and not 8.
    MachineOver(4);
    EXPECT_EQ(plough->HowMuchfieldPartsDone, 5) << "counting resumes from the parts already done";
}

// Checks that the speed cap follows the tractor once the machine is off, so that unhitching inside
// a field neither lifts the cap early nor leaves it in place for good.
TEST_F(MachineWorkTest, DetachedInTheFieldTheTractorKeepsTheFieldsSpeedOnlyUntilItLeaves) {
    BuildFarm({FieldSpot{"Field1", Status::fresh, CropToGrow::corn, {0, 0, 60}, 10}});
    MachineJob* plough = Rig(JobToDo::plowing);
    StartWorking();
    // The cap is read instead of written out, so the test does not depend on the plough's exact
    // figure, only on its being below the road speed.
    const float working = TopSpeed(tractor);
    ASSERT_LT(working, 15);

    plough->DetachMachine();
    Frames(2);
    DriveTo(Inside(0, 20));
    EXPECT_EQ(TopSpeed(tractor), working) << "still in the field";

    // The plough stays in the field, so its own leaving cannot restore the speed. The tractor's
    // exit has to do it.
    DriveTo(Inside(0, 20) + Vector3{20, 0, 0}); // out over the field's side, the plough left behind
    Frames(2);
    EXPECT_EQ(TopSpeed(tractor), 15) << "out of the field the road speed is back";
    EXPECT_EQ(plough->transform()->parent(), nullptr);
}

// Once a job is set up it belongs to its field. A second fresh field, which would start a
// ploughing job on its own, must not take the job over or add to its count.
TEST_F(MachineWorkTest, AnotherFieldDoesNotCountWhileAJobIsSetUp) {
    BuildFarm({FieldSpot{"Field1", Status::fresh, CropToGrow::corn, {0, 0, 60}, 10},
               FieldSpot{"Field2", Status::fresh, CropToGrow::corn, {40, 0, 60}, 10}});
    MachineJob* plough = Rig(JobToDo::plowing);
    StartWorking();
    MachineOver(1);
    ASSERT_EQ(plough->HowMuchfieldPartsDone, 2);

    // The tractor leaves by the first field's gate side and enters the second by its own, so both
    // the exit and the entrance are really driven through.
    DriveTo(Outside(0, 8));
    DriveTo(Outside(1, 8));
    // The plough passes over parts 0 to 6 of Field2. If they counted, the total would be 9 instead
    // of 2.
    DriveTo(Inside(1, PartAlong(1, 6) + 3.2f));
    Frames(2);
    EXPECT_FALSE(popUp->activeSelf());
    // The second field's parts do appear, though none of them counts and the job button stays
    // hidden.
    EXPECT_TRUE(fields[1]->FieldParts->activeSelf());
    EXPECT_FALSE(gm->plowingButton->activeSelf());
    EXPECT_EQ(keys::CurrentJobField.Get(), "Field1");
    EXPECT_EQ(plough->HowMuchfieldPartsDone, 2) << "Field2's parts are not the job's";
    EXPECT_EQ(Stored(1), "fresh");
}

// A plough in a soiled field is the wrong machine. Driving deeper in must not repeat the warning,
// but leaving makes the next visit count as new.
TEST_F(MachineWorkTest, AWarningIsShownOncePerStay) {
    BuildFarm({FieldSpot{"Field1", Status::soiled, CropToGrow::corn, {0, 0, 60}, 10}});
    Rig(JobToDo::plowing);
    DriveTo(Inside(0, 4));
    Frames(2);
    ASSERT_TRUE(popUp->activeSelf());
    gm->ClosePanel(popUp);
    DriveTo(Inside(0, 30));
    Frames(2);
    EXPECT_FALSE(popUp->activeSelf());
    DriveTo(Outside(0, 8));
    DriveTo(Inside(0, 4));
    Frames(2);
    EXPECT_TRUE(popUp->activeSelf()) << "a new visit warns again";
}

// The 45 parts put the limit between two counts: 38 parts are 84.4 % and 39 are 86.7 %, so the job
// ends on the 39th and the rest of the row is not seeded.
TEST_F(MachineWorkTest, SeedingGrowsACropOneTimeInThreeWithItsColliderOff) {
    keys::CropInSeeder.Set("corn");
    BuildFarm({FieldSpot{"Field1", Status::soiled, CropToGrow::corn, {0, 0, 60}, 45}});
    MachineJob* seeder = Rig(JobToDo::seeding);
    StartWorking();
    MachineOver(44);
    Frames(2);
    ASSERT_EQ(Stored(), "seeded");
    EXPECT_NE(keys::CropTimerForSpraying("Field1").Get(), "") << "the spraying countdown runs";
    EXPECT_FALSE(gm->seedingButton->activeSelf());
    EXPECT_EQ(seeder->HowMuchfieldPartsDone, -1);

    // 39 parts counted (the 39th passes 85 %); about a third of them grew a crop.
    const auto crops = CropsOf(fields[0]);
    // A third of 39 is 13. The bounds lie well to either side because chance decides for each part
    // whether a crop grows.
    EXPECT_GE(crops.size(), 6u);
    EXPECT_LE(crops.size(), 22u);
    std::vector<float> partZ;
    // The positions along the field are collected for an exact comparison below, so a crop must
    // take over its part's z unchanged. Even a small offset along the row would fail.
    for (engine::Transform* part : fields[0]->FieldParts->transform()->children()) partZ.push_back(part->localPosition.value().z);
    for (GameObject* crop : crops) {
        EXPECT_FALSE(crop->GetComponent<engine::BoxCollider>()->enabled());
        const Vector3 p = crop->transform()->localPosition;
        EXPECT_FLOAT_EQ(p.y, -0.22f);
        EXPECT_NE(std::find(partZ.begin(), partZ.end(), p.z), partZ.end()) << "on a field part";
    }
}

// One job done on crops instead of field parts, with the status the field must hold afterwards.
struct CropJobCase {
    const char* name;
    JobToDo machine;
    Status status;
    const char* after;
};
void PrintTo(const CropJobCase& c, std::ostream* os) { *os << c.name; }

class MachineCropTest : public MachineWorkTest, public ::testing::WithParamInterface<CropJobCase> {};

// Drives once along the whole row and expects that to complete the job, for the sprayer and the
// harvester alike.
TEST_P(MachineCropTest, TouchedCropsCountUntilTheJobIsDone) {
    const CropJobCase& c = GetParam();
    keys::CurrentStatus("Field1").Set(std::string(StatusName(c.status)));
    // The two grown flags are separate keys. Only the one that belongs to this row's machine is
    // set.
    keys::CropIsfullyGrownForSpraying("Field1").Set(c.machine == JobToDo::spraying);
    keys::CropIsfullyGrown("Field1").Set(c.machine == JobToDo::harvesting);
    BuildFarm({FieldSpot{"Field1", c.status, CropToGrow::corn, {0, 0, 60}, 30}});
    const auto before = CropsOf(fields[0]);
    ASSERT_GE(before.size(), 3u);
    // The share done is measured against this total, so it has to match the crops that really
    // stand in the field.
    ASSERT_EQ(fields[0]->totalCropsInitialized, static_cast<int>(before.size()));

    auto [vehicle, machine] = ArriveWith(c.machine, 2);
    gm->ClosePanel(popUp);
    gm->StartingJobToggle();
    DriveTo(vehicle, Inside(0, PartAlong(0, 29) + 3.2f), 3); // the machine over the last part
    Frames(2);

    EXPECT_EQ(Stored(), c.after);
    EXPECT_TRUE(gm->GameWinPanel->activeSelf());
    EXPECT_FALSE(Shown(engine::Ref<GameObject>(gm->JobButtonOf(c.machine))));
    // Harvesting fills the harvester, which must then be emptied before it can start another
    // field. Spraying starts the countdown towards harvest instead.
    if (c.machine == JobToDo::harvesting) {
        EXPECT_TRUE(keys::HarvestorIsFull.Get());
    } else {
        EXPECT_NE(keys::CropTimerForHarvesting("Field1").Get(), "") << "the harvesting countdown runs";
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, MachineCropTest,
                         ::testing::Values(CropJobCase{"Sprayer", JobToDo::spraying, Status::canstartspraying, "sprayed"},
                                           CropJobCase{"Harvester", JobToDo::harvesting, Status::canstartharvesting,
                                                       "harvested"}),
                         [](const ::testing::TestParamInfo<CropJobCase>& info) { return std::string(info.param.name); });

// Touches a single crop and checks the marks it must bear: it is counted, its collider is off and
// its meshes carry the field's sprayed material.
TEST_F(MachineWorkTest, TheSprayerMarksEachCropItTouches) {
    keys::CurrentStatus("Field1").Set("canstartspraying");
    keys::CropIsfullyGrownForSpraying("Field1").Set(true);
    BuildFarm({FieldSpot{"Field1", Status::canstartspraying, CropToGrow::corn, {0, 0, 60}, 30}});
    MachineJob* sprayer = Rig(JobToDo::spraying);
    // The tractor stops 2 in instead of the usual 4. The sprayer, 3.2 behind, is then at -1.2 and
    // not at 0.8, which keeps it farther from the first crop when the job starts.
    StartWorking(2);
    // The first crop along the row.
    auto crops = CropsOf(fields[0]);
    ASSERT_FALSE(crops.empty());
    // The crop with the smallest z is searched for, so the test does not rely on the order in
    // which CropsOf lists them.
    GameObject* first = *std::min_element(crops.begin(), crops.end(), [](GameObject* a, GameObject* b) {
        return a->transform()->localPosition.value().z < b->transform()->localPosition.value().z;
    });
    MachineTo(Along(0, first));
    EXPECT_EQ(sprayer->HowMuchfieldPartsDone, 1);
    // With its collider off, the crop can no longer set off a trigger and be counted a second
    // time.
    EXPECT_FALSE(first->GetComponent<engine::BoxCollider>()->enabled());
    for (auto* r : first->GetComponentsInChildren<engine::MeshRenderer>(true))
        EXPECT_EQ(r->sharedMaterial, fields[0]->SprayedCropsMat);
}

// A crop the harvester already stands in when the job is switched on counts then, without being
// driven out of and back into: its trigger reports no new arrival while the harvester stays.
TEST_F(MachineWorkTest, ACropStoodInWhenTheJobIsSwitchedOnCounts) {
    keys::CurrentStatus("Field1").Set("canstartharvesting");
    keys::CropIsfullyGrown("Field1").Set(true);
    BuildFarm({FieldSpot{"Field1", Status::canstartharvesting, CropToGrow::corn, {0, 0, 60}, 30}});
    auto crops = CropsOf(fields[0]);
    ASSERT_GE(crops.size(), 2u);
    GameObject* first = *std::min_element(crops.begin(), crops.end(), [](GameObject* a, GameObject* b) {
        return a->transform()->localPosition.value().z < b->transform()->localPosition.value().z;
    });
    MachineJob* harvester = MakeHarvester(Outside(0));
    DriveTo(harvester->gameObject(), Inside(0, 2));
    Frames(2);
    gm->ClosePanel(popUp);
    // The crop where the harvester stands (as one near a gate is).
    Vector3 under = harvester->transform()->position();
    // Only the place on the ground changes. The crop keeps its own height, so it stands under the
    // harvester as it would have grown there.
    under.y = first->transform()->position().y;
    first->transform()->SetPosition(under);
    // These frames let the contact begin while the job is still off. Without them the crop would
    // arrive after the switch and the case would not be tested.
    Frames(2);
    EXPECT_EQ(harvester->HowMuchfieldPartsDone, 0) << "nothing counts before the job is on";
    gm->StartingJobToggle();
    Frames(2);
    // At least one, because the harvester may also be touching neighbouring crops. The next check
    // therefore uses the real count: with 10 crops and 2 counted, 8 must remain.
    EXPECT_GE(harvester->HowMuchfieldPartsDone, 1);
    EXPECT_EQ(CropsOf(fields[0]).size(), crops.size() - static_cast<size_t>(harvester->HowMuchfieldPartsDone))
        << "the crops counted are cut";
    const int counted = harvester->HowMuchfieldPartsDone;
    Frames(10);
    EXPECT_EQ(harvester->HowMuchfieldPartsDone, counted) << "standing still, each crop counts once";
}

// Covers a total of zero, where the share done has no divisor. The first crop cut must complete
// the job at 100 %.
TEST_F(MachineWorkTest, AFieldWithNoCropsCountedIsDoneWithTheFirstCrop) {
    keys::CurrentStatus("Field1").Set("canstartharvesting");
    keys::CropIsfullyGrown("Field1").Set(true);
    BuildFarm({FieldSpot{"Field1", Status::canstartharvesting, CropToGrow::corn, {0, 0, 60}, 30}});
    MachineJob* harvester = MakeHarvester(Outside(0));
    DriveTo(harvester->gameObject(), Inside(0, 2));
    Frames(2);
    gm->ClosePanel(popUp);
    gm->StartingJobToggle();
    // Set after the job is switched on and before the drive along the row, so the count made when
    // the farm was built is replaced just for the work itself.
    fields[0]->totalCropsInitialized = 0;
    DriveTo(harvester->gameObject(), Inside(0, PartAlong(0, 29) + 3.2f), 3); // past the last part
    Frames(2);
    EXPECT_EQ(Stored(), "harvested");
    EXPECT_DOUBLE_EQ(gm->JobDonePer, 100.0) << "a whole job, not a division by nothing";
}

// ------------------------------------------------------------------ the machine on its own

TEST_F(MachineTest, TheSeedersLabelShowsItsLoad) {
    BuildFarm({});
    MachineJob* seeder = MakeMachine(JobToDo::seeding, {0, 0, 0});
    // The label hangs on the machine's tag and is fetched once. The loop then reads its text after
    // each refill.
    engine::Text* load = layout::TagLoadOf(seeder->Tag.get())->GetComponent<engine::Text>();
    struct Row {
        const char* stored;
        CropToGrow crop;
        const char* label;
    };
    const Row rows[] = {{"corn", CropToGrow::corn, "Filled With corn"},
                        {"wheat", CropToGrow::wheat, "Filled With wheat"},
                        {"", CropToGrow::none, "Empty"},
                        // Not a crop: the load stays what it was.
                        {"gravel", CropToGrow::none, "Filled With gravel"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        keys::CropInSeeder.Set(r.stored);
        seeder->FillCrop();
        // For an unknown name the crop and the label part ways: the crop is none, yet the label
        // still shows the stored text.
        EXPECT_EQ(seeder->Crop, r.crop);
        EXPECT_EQ(load->text, r.label);
    }
}

// Ownership has two sources, the unlocked flag given when the machine is made and the stored
// purchase. Either one is enough: the plough has the first, the sprayer the second and the seeder
// neither.
TEST_F(MachineTest, AMachineKnowsWhetherItIsOwnedWhenTheFarmStarts) {
    keys::MachineBought("spraying").Set(1);
    keys::VehicleId.Set(9); // no such tractor: the machines wait for one
    BuildFarm({});
    MachineJob* plough = MakeMachine(JobToDo::plowing, {0, 0, 0}, true);
    MachineJob* seeder = MakeMachine(JobToDo::seeding, {10, 0, 0}, false);
    MachineJob* sprayer = MakeMachine(JobToDo::spraying, {20, 0, 0}, false);
    // An unlocked machine also writes its purchase key, so code that reads only the key sees it as
    // owned.
    EXPECT_EQ(keys::MachineBought("plowing").Get(), 1) << "owned from the start";
    EXPECT_TRUE(plough->Unlocked);
    EXPECT_FALSE(seeder->Unlocked);
    EXPECT_TRUE(sprayer->Unlocked) << "bought earlier";
    EXPECT_EQ(layout::TagOwnedOf(plough->Tag.get())->GetComponent<engine::Text>()->text, "Owned");
    EXPECT_EQ(plough->HowMuchfieldPartsDone, -1);
    EXPECT_EQ(plough->Player.get(), nullptr);
    Frames(3); // and nothing breaks while it waits
}

} // namespace
} // namespace farm
