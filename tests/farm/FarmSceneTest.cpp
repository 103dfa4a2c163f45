/*
 * Checks the farm's designer data and the farm scene that is built from it. The data tests give
 * damaged copies of the shipped files to the loader, first by calling it directly to compare each
 * refusal, then through a scene load that reads from the directory in TF_DATA_DIR, to see that a
 * refusal leaves nothing half built. The remaining tests build the farm from the shipped layout
 * and look for the references, names, tags and child objects that other code finds by text. Keys
 * that shape the start, such as bought machines, have to be stored before the farm is built.
 */
#include "scenes/FarmScene.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "farm/gameplay/Layouts.h"
#include "platform/anim/Animator.h"
#include "scenes/FarmDataFile.h"
#include "tests/farm/DataFileErrors.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using nlohmann::json;
using testing::FarmTest;

// Gives each test a directory for damaged data files and removes it afterwards. The process id in
// its name keeps test processes that run at the same time out of each other's files.
class FarmDataTest : public FarmTest {
protected:
    FarmDataTest() {
        dir = fs::temp_directory_path() / ("tf_farm_data_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~FarmDataTest() override {
        // The variable belongs to the whole process. Left set, it would send later tests to a
        // directory that the next line deletes.
        unsetenv("TF_DATA_DIR");
        fs::remove_all(dir);
    }
    fs::path Write(const std::string& text) {
        fs::path p = dir / "farm.json";
        std::ofstream(p) << text;
        return p;
    }
    fs::path dir;
};

TEST_F(FarmDataTest, EveryBadEntryIsNamedWithItsFile) {
    // Indexes and names refer to the shipped file, since each case starts from a new copy of it:
    // "Field1" is a duplicate only because another shipped field has that name. The huge times
    // show why range is checked before narrowing: cut to 32 bits, 2^64 - 1 would become -1 and
    // -2^32 would become 0. The size limit counts parts, not metres: at a spacing of 10, a field
    // of 2000 by 1000 has 200 x 100 = 20000 parts, twice what is allowed. For the same reason a
    // tiny fieldPartSpacing is reported against the first field's size.
    testing::ExpectEachBadEntryNamed("farm.json", {
        {"/fields/2/timeForJobs", nullptr, "data/farm.json: fields[2].timeForJobs: missing"},
        {"/driving/reverseTopSpeed", 0, "data/farm.json: driving.reverseTopSpeed: expected a number above 0"},
        {"/fields/0/size", "big", "data/farm.json: fields[0].size: expected 2 numbers"},
        {"/fields/0/size", json::array({140, 0}), "data/farm.json: fields[0].size: expected 2 numbers above 0"},
        {"/fields/1/status", "ploughed", "data/farm.json: fields[1].status: expected a field status"},
        {"/fields/1/crop", "none", "data/farm.json: fields[1].crop: expected a crop"},
        {"/fields/3/fieldName", "Field1", "data/farm.json: fields[3].fieldName: \"Field1\" is used twice"},
        // A name ends up in store keys and log lines.
        {"/fields/3/fieldName", std::string(65, 'F'), "data/farm.json: fields[3].fieldName: expected a name of at most 64 bytes"},
        {"/machines/0/name", "Plough\x1b[2J", "data/farm.json: machines[0].name: expected a name without control characters"},
        {"/fields/0/timeForJobs", json::array({1, 2, 3}), "data/farm.json: fields[0].timeForJobs: expected 4 whole numbers"},
        {"/fields/0/timeForJobs/2", 1.5, "data/farm.json: fields[0].timeForJobs[2]: expected a whole number"},
        {"/fields/0/timeForJobs/2", 0, "data/farm.json: fields[0].timeForJobs[2]: expected seconds above 0"},
        {"/fields", json::array(), "data/farm.json: fields: expected at least one field"},
        {"/tractors/5", nullptr, "data/farm.json: tractors: expected exactly 6 tractors"},
        {"/tractors/0/color", "red", "data/farm.json: tractors[0].color: expected a colour"},
        {"/machines/1/hitch/5", nullptr, "data/farm.json: machines[1].hitch: expected one hitch position for each"},
        {"/machines/2/job", "harvesting", "data/farm.json: machines[2].job: expected a towed machine's job"},
        {"/machines/3/job", "plowing", "data/farm.json: machines[3].job: a second machine for this job"},
        {"/harvester/unlocked", 1, "data/farm.json: harvester.unlocked: expected true or false"},
        {"/prices/MaxPrice", 10, "data/farm.json: prices.MaxPrice: expected a price not below MinPrice"},
        {"/interface/rects/PauseButton", nullptr, "data/farm.json: interface.rects.PauseButton: missing"},
        {"/interface/labels/HomeButton", nullptr, "(no error)"}, // not an element of the farm
        {"/ground", 3, "data/farm.json: ground: expected an object"},
        {"/rescue/topSpeed", 0, "data/farm.json: rescue.topSpeed: expected a number above 0"},
        {"/savePlace/everySeconds", nullptr, "data/farm.json: savePlace.everySeconds: missing"},
        // Checked as kept: 1e39 is a finite double and an infinite float; 2^64 - 1 is no int.
        {"/fields/0/center/1", 1e39, "data/farm.json: fields[0].center[1]: expected a finite number"},
        {"/fields/0/timeForJobs/1", 18446744073709551615ull,
         "data/farm.json: fields[0].timeForJobs[1]: expected a whole number in range"},
        {"/fields/0/timeForJobs/1", -4294967296ll, "data/farm.json: fields[0].timeForJobs[1]: expected a whole number in range"},
        // Sizes and counts that would only exhaust memory while the farm is built.
        {"/fields/0/size", json::array({1e9, 110}), "data/farm.json: fields[0].size[0]: expected a number from -1000000 to 1000000"},
        {"/fields/0/size", json::array({2000, 1000}), "data/farm.json: fields[0].size: expected at most 10000 field parts"},
        {"/fieldPartSpacing", 0.01, "data/farm.json: fields[0].size: expected at most 10000 field parts"},
        {"/trees", json(std::vector<std::vector<int>>(10000, {10, 10})), "data/farm.json: trees: expected at most 1000 entries"},
        {"/prices/redrawSeconds", 2000000000, "data/farm.json: prices.redrawSeconds: expected a whole number from -1000000"},
    }, [](const DataFile& f) { LoadFarmLayout(f); });
    // Broken syntax cannot be made by changing an entry, so this text goes straight to
    // DataErrorOf. Only the beginning is compared, because the parser's own words follow it.
    EXPECT_EQ(testing::DataErrorOf("farm.json", "{\"ground\": [1,", [](const DataFile& f) { LoadFarmLayout(f); })
                  .rfind("data/farm.json: not valid JSON at line 1", 0),
              0u);
    // The parser quotes what it read of the bad token, here a text never closed: shown escaped and cut.
    const std::string junk = testing::DataErrorOf(
        "farm.json", "{\"ground\": \"\x7f" + std::string(100000, 'j'), [](const DataFile& f) { LoadFarmLayout(f); });
    // On failure only the first 200 characters are printed, so an uncut message does not flood the
    // test output.
    EXPECT_EQ(junk.rfind("data/farm.json: not valid JSON at line 1", 0), 0u) << junk.substr(0, 200);
    // The bad token is over 100000 bytes long, so a message under 400 can only be a cut one.
    EXPECT_LT(junk.size(), 400u);
    // 0x7f is the DEL control character; it may appear in the message escaped, but not as the raw
    // byte.
    EXPECT_EQ(junk.find('\x7f'), std::string::npos);
}

// A bad entry in any of the farm's files builds nothing at all, not a manager without its tractor,
// and the log says which file and entry.
TEST_F(FarmDataTest, ABadFileBuildsNothingAndSaysWhy) {
    // The cases cover three files, so one that is read later than farm.json must stop the build as
    // well. The field of 1e5 by 1e5 has numbers that are each within the limit of 1000000 and is
    // refused for its count of parts.
    const struct {
        const char* file;
        const char* pointer;
        json value;
        const char* line;
    } cases[] = {
        {"farm.json", "/fields/4/center", json::array({1}), "data/farm.json: fields[4].center: expected 2 numbers"},
        {"farm.json", "/fields/0/size", json::array({1e5, 1e5}), "data/farm.json: fields[0].size: expected at most"},
        {"fields.json", "/crops/plantsPerCrop", 0, "data/fields.json: crops.plantsPerCrop"},
        {"machinery.json", "/track/width", -1, "data/machinery.json: track.width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::ResetProcess();
        // The whole data directory is copied again for each case, which also repairs the file that
        // the case before damaged. Without overwrite_existing, copy_file would throw on the second
        // pass, when the files are already there.
        for (const auto& entry : fs::directory_iterator(std::string(TF_SOURCE_DIR) + "/data"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
        json data = testing::ShippedData(c.file);
        data[json::json_pointer(c.pointer)] = c.value;
        // Written after the copying, which would otherwise put the good file back over the damaged
        // one.
        std::ofstream(dir / c.file) << data.dump();
        // Has to be set before the scene is loaded, as that is when the data files are read. The
        // final 1 replaces a value left by the case before.
        setenv("TF_DATA_DIR", dir.c_str(), 1);
        std::vector<std::string> log;
        engine::Debug::SetQuiet(false);
        // The sink holds a reference to this pass's `log`, so it is taken off again before the
        // pass ends and the vector goes away.
        engine::Debug::SetSink([&](std::string_view line) { log.emplace_back(line); });
        RegisterFarmScenes(world);
        world.LoadScene(kFarmSceneIndex);
        Frames(2);
        engine::Debug::SetSink(nullptr);
        // The manager, the fields and a tractor stand for the separate stages of the build; one of
        // them being there would mean the build had begun before all files were accepted.
        EXPECT_EQ(world.FindObjectOfType<GameManager>(), nullptr);
        EXPECT_EQ(world.Find("Fields"), nullptr);
        EXPECT_EQ(world.Find("Tractor0"), nullptr);
        bool named = false;
        // The line is searched for anywhere in the log, since other lines may surround it and a
        // prefix may come before it.
        for (const auto& l : log) named |= l.find(c.line) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(log);
    }
}

// ------------------------------------------------------------------ the real farm

class RealFarmTest : public FarmTest {
protected:
    // Calls the builder directly and runs no frame, so the tests below see the farm as it is
    // built, before any update has touched it.
    RealFarmTest() { gm = BuildFarmScene(world, LoadFarmLayout()); }
    GameManager* gm = nullptr;
};

TEST_F(RealFarmTest, EveryReferenceOfTheManagerIsThereUnderItsName) {
    // Pairs each reference with the name its object must carry. A reference wired to the wrong
    // panel is not null, and only the name gives it away.
    const std::pair<GameObject*, const char*> named[] = {
        {gm->NoInternetPanel, "NoInternetPanel"},   {gm->TractorControls, "TractorControls"},
        {gm->SwitchingButton, "SwitchingButton"},   {gm->SwitchTractorImage, "SwitchTractorImage"},
        {gm->SwitchHarviImage, "SwitchHarviImage"}, {gm->DetachButton, "DetachButton"},
        {gm->plowingButton, "plowingButton"},       {gm->seedingButton, "seedingButton"},
        {gm->sprayingButton, "sprayingButton"},     {gm->harvestingButton, "harvestingButton"},
        {gm->trolleyButton, "trolleyButton"},       {gm->GameWinPanel, "GameWinPanel"},
        {gm->GameOverPanel, "GameOverPanel"},       {gm->FieldPopUpStatus, "FieldPopUpStatus"},
        {gm->LoadingImage, "LoadingImage"},         {gm->ProfileStats, "ProfileStats"},
        {gm->ProfileSelectionPanel, "ProfileSelectionPanel"},
        {gm->Sounds, "Sounds"},
    };
    for (const auto& [obj, name] : named) {
        // An assertion, because the next line reads the object's name and would crash on a null
        // reference.
        ASSERT_NE(obj, nullptr) << name;
        EXPECT_EQ(obj->name, name);
    }
    for (GameObject* popUp : {gm->FieldPopUpStatus.get(), gm->NoInternetPanel.get()}) {
        // Both pop-ups keep their texts under the object that PopUpTextsOf finds, as children
        // called "title" and "mesg". Renaming either one in the scene breaks this lookup.
        engine::Transform* texts = layout::PopUpTextsOf(popUp)->transform();
        EXPECT_NE(texts->Find("title")->gameObject()->GetComponent<engine::Text>(), nullptr);
        EXPECT_NE(texts->Find("mesg")->gameObject()->GetComponent<engine::Text>(), nullptr);
    }
    EXPECT_NE(gm->JobPercentSlider, nullptr);
    // The texts are told apart by the box around them: swapping the progress and time texts would
    // leave both references valid but fail here.
    EXPECT_EQ(gm->JobPerText->transform()->parent()->gameObject()->name, "JobProgressBox");
    EXPECT_EQ(gm->TimeLeftText->transform()->parent()->gameObject()->name, "TimeBox");
    EXPECT_NE(gm->LoadingSlider, nullptr);
    EXPECT_NE(gm->JobOnBtn, gm->JobOffBtn);
    EXPECT_NE(gm->Player, nullptr);
    // Every button a player or a script presses.
    for (const char* button : {"PauseButton", "SeedRatesButton", "RescueButton", "FreeCoinsButton"})
        EXPECT_NE(world.Find(button)->GetComponent<engine::Button>(), nullptr) << button;
}

TEST_F(RealFarmTest, TheFarmHasItsFieldsVehiclesMachinesAndPlaces) {
    // The order counts as well as the number: slots 0 to 5 hold the tractors and slot 6 the
    // harvester, which has its own tag.
    ASSERT_EQ(gm->Vehicles.size(), 7u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gm->Vehicles[i]->gameObject()->tag, "Player") << i;
    EXPECT_EQ(gm->Vehicles[6]->gameObject(), gm->harvestor.get());
    EXPECT_EQ(gm->harvestor->tag, "Harvestor");

    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::harvesting, JobToDo::selling}) {
        GameObject* machine = gm->MachineOf(job);
        ASSERT_NE(machine, nullptr) << JobName(job);
        // These are what a machine has to offer whatever its job: an animator with an "On"
        // parameter and children called "Tag" and "Effects". FakeMachine::On looks for the same
        // two children when it takes a machine's place.
        EXPECT_TRUE(machine->GetComponent<engine::Animator>()->HasParameter("On")) << JobName(job);
        EXPECT_NE(machine->transform()->Find("Tag"), nullptr);
        EXPECT_NE(machine->transform()->Find("Effects"), nullptr);
    }

    const auto fields = world.Find("Fields")->transform()->children();
    // A lower bound, so designers can add fields without touching this test.
    EXPECT_GE(fields.size(), 8u);
    for (engine::Transform* f : fields) {
        // Tags are matched letter by letter, so the spelling here has to be the one the scene
        // uses.
        EXPECT_EQ(f->gameObject()->tag, "fieldEnterance");
        EXPECT_EQ(layout::FieldGroundOf(f->gameObject())->name, "Ground");
        engine::Transform* parts = f->Find("FieldParts");
        ASSERT_NE(parts, nullptr);
        // Counts only the direct children of "FieldParts"; a field without enough ground tiles to
        // work on fails here.
        EXPECT_GT(parts->childCount(), 20);
        EXPECT_EQ(parts->GetChild(0)->gameObject()->tag, "fieldpart");
    }
    EXPECT_FALSE(world.FindGameObjectsWithTag("Shop").empty());
    for (const char* place : {"SeedShed", "SellingPoint", "Fences", "Trees", "Roads", "Ground", "VehicleCamera"})
        EXPECT_NE(world.Find(place), nullptr) << place;
    EXPECT_GE(world.Find("Trees")->transform()->childCount(), 20);
}

// The "Owned" label on each machine reads what its ownership key says, in a fresh store and after buying.
struct OwnedCase {
    // Also becomes the ending of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> bought; // jobs stored as bought before the farm starts
};
// GoogleTest finds this through the type's namespace, so it has to stay beside OwnedCase. Without
// it, a failure would print the parameter as raw bytes.
void PrintTo(const OwnedCase& c, std::ostream* os) { *os << c.name; }

// FarmTest already brings the fixture base, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second ::testing::Test.
class OwnedLabelTest : public FarmTest, public ::testing::WithParamInterface<OwnedCase> {};

TEST_P(OwnedLabelTest, EveryMachinesLabelFollowsItsOwnershipKey) {
    // Stored before the farm is built, as in a save from an earlier session.
    for (const std::string& job : GetParam().bought) keys::MachineBought(job).Set(1);
    GameManager* gm = BuildFarmScene(world, LoadFarmLayout());
    world.Step(0.02f);
    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::harvesting, JobToDo::selling}) {
        const std::string name(JobName(job));
        // The label is taken by position, as the first child of "Tag". Another child placed ahead
        // of it would be read in its place.
        engine::Transform* label = gm->MachineOf(job)->transform()->Find("Tag")->GetChild(0);
        // Read after the build, so a machine that the farm itself hands out at the start counts as
        // owned too.
        const bool owned = keys::MachineBought(name).Get() == 1;
        EXPECT_EQ(label->gameObject()->GetComponent<engine::Text>()->text, owned ? "Owned" : "") << name;
    }
    // The plough and the trolley come with the farm.
    EXPECT_EQ(keys::MachineBought("plowing").Get(), 1);
    // The loop only shows that label and key agree, which they would also do if both were wrong.
    // These fixed values pin the keys down: seeding stays at 0 in a fresh store and keeps its 1
    // when it was bought.
    EXPECT_EQ(keys::MachineBought("seeding").Get(), GetParam().bought.empty() ? 0 : 1);
}

// The last argument names each run after its case, so a failure shows up under "Fresh" or
// "AllBought" and not under a bare index.
INSTANTIATE_TEST_SUITE_P(Stores, OwnedLabelTest,
                         ::testing::Values(OwnedCase{"Fresh", {}},
                                           OwnedCase{"AllBought", {"seeding", "spraying", "harvesting"}}),
                         [](const ::testing::TestParamInfo<OwnedCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace farm
