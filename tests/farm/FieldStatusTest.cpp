// A field laid out from its stored status: ground, parts, crops, farm workers and job time.
#include <algorithm>
#include <optional>

#include "farm/fields/Crop.h"
#include "tests/farm/FieldTestScene.h"

namespace farm {
namespace {

using Status = fieldCurrentStatus;
using testing::FieldSpec;
using testing::FieldTest;

class FieldStatusTest : public FieldTest {};

bool CollidersOn(const std::vector<engine::GameObject*>& crops, bool on) {
    return std::all_of(crops.begin(), crops.end(),
                       [on](engine::GameObject* c) { return c->GetComponent<engine::BoxCollider>()->enabled() == on; });
}

TEST_F(FieldStatusTest, EachStoredStatusGivesItsLayout) {
    struct Row {
        Status status;
        int ground;
        int partsOn;           // 1 all on, 0 all off
        float cropSize;        // 0: no crops
        bool cropCollidersOn;
        bool farmersShown;
        std::optional<int> timeForJob; // none: not written
        float addSprayingTimeFactor;
    };
    const Row rows[] = {
        {Status::fresh, 0, 1, 0, false, false, 240, 0},
        {Status::soiled, 1, 1, 0, false, false, 260, 0},
        // A seeded field with no countdown starts one: its sprouts are just out.
        {Status::seeded, 2, 0, 0.112f, false, false, 180, 0},
        {Status::canstartspraying, 2, 0, 0.7f, true, true, 180, 0},
        {Status::sprayed, 3, 0, 0.832f, false, true, 300, 60},
        {Status::canstartharvesting, 3, 0, 1.3f, true, true, 300, 60},
        // The trolley counts the parts of a harvested field.
        {Status::harvested, 4, 1, 0, false, false, std::nullopt, 0},
        // Cleared by the trolley, it no longer looks as it did when harvested.
        {Status::barren, 5, 1, 0, false, false, std::nullopt, 0},
    };
    std::vector<FieldSpec> specs;
    for (const Row& row : rows) {
        const std::string name = "Field" + std::string(StatusName(row.status));
        Store(name, row.status);
        keys::TimeforJobOfField(name).Set(-1);
        specs.push_back(FieldSpec{name, Status::fresh});
    }
    Build(specs);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        InitializeCrops* f = field(i);
        SCOPED_TRACE(f->fieldName);

        EXPECT_EQ(f->fieldStatus, row.status);
        EXPECT_EQ(Ground(f), f->fieldPhaseMat[row.ground].get());
        EXPECT_EQ(PartColliders(f), row.partsOn);
        EXPECT_EQ(f->totalfieldParts, 60);
        const auto crops = CropsOf(f);
        if (row.cropSize == 0) {
            EXPECT_TRUE(crops.empty());
        } else {
            ASSERT_FALSE(crops.empty());
            EXPECT_EQ(f->totalCropsInitialized, static_cast<int>(crops.size()));
            for (auto* c : crops) EXPECT_FLOAT_EQ(c->transform()->localScale.value().y, row.cropSize);
            EXPECT_TRUE(CollidersOn(crops, row.cropCollidersOn));
        }
        EXPECT_EQ(f->Farmers->activeSelf(), row.farmersShown);
        EXPECT_EQ(keys::TimeforJobOfField(f->fieldName).Get(), row.timeForJob.value_or(-1));
        EXPECT_FLOAT_EQ(f->AddSprayingTimeFactor, row.addSprayingTimeFactor);
        EXPECT_EQ(f->CropIsfullyGrownForSpraying, row.status == Status::canstartspraying);
        EXPECT_EQ(f->CropIsfullyGrown, row.status == Status::canstartharvesting);
    }
}

TEST_F(FieldStatusTest, AFieldWithoutAStoredStatusStartsAsDesigned) {
    struct Row {
        const char* stored; // null: never stored
        bool warned;
    };
    const Row rows[] = {{nullptr, false}, {"Sown", true}, {"", true}};
    std::vector<FieldSpec> specs;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string name = "Field" + std::to_string(i + 1);
        if (rows[i].stored) keys::CurrentStatus(name).Set(rows[i].stored);
        specs.push_back(FieldSpec{name, Status::soiled});
    }
    const std::vector<std::string> log = BuildLogged(specs);

    for (size_t i = 0; i < std::size(rows); ++i) {
        InitializeCrops* f = field(i);
        SCOPED_TRACE(rows[i].stored ? rows[i].stored : "(never stored)");
        EXPECT_EQ(Stored(i), "soiled");
        EXPECT_EQ(f->fieldStatus, Status::soiled);
        EXPECT_EQ(Ground(f), f->fieldPhaseMat[1].get());
        EXPECT_EQ(keys::TimeforJobOfField(f->fieldName).Get(), 260);
        const bool warned = std::any_of(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(f->fieldName + ":") != std::string::npos && l.find("not a field status") != std::string::npos;
        });
        EXPECT_EQ(warned, rows[i].warned);
    }
}

TEST_F(FieldStatusTest, ABarrenFieldStaysBarrenWithoutFarmersWhateverPassesThrough) {
    Store("Field1", Status::barren);
    Build(FieldSpec{});
    engine::GameObject* tractor = MakeVehicle("Player");
    engine::GameObject* harvester = MakeVehicle("Harvestor");
    for (int visit = 0; visit < 3; ++visit) {
        field()->BodyEntered(tractor);
        field()->BodyLeft(tractor);
        field()->BodyEntered(harvester);
        field()->BodyLeft(harvester);
        EXPECT_FALSE(field()->Farmers->activeSelf()) << "visit " << visit;
        EXPECT_FALSE(popUp->activeSelf()) << "visit " << visit;
    }
    Play(3600);
    EXPECT_EQ(Stored(), "barren");
    EXPECT_EQ(Ground(field()), field()->fieldPhaseMat[5].get());
}

// Laying a field out again replaces the crops of a ready or sprayed field, and adds to a seeded one.
TEST_F(FieldStatusTest, LayingOutAgainReplacesOrAddsCrops) {
    const Status statuses[] = {Status::seeded, Status::canstartspraying, Status::sprayed, Status::canstartharvesting};
    std::vector<FieldSpec> specs;
    for (Status s : statuses) {
        const std::string name = "Field" + std::string(StatusName(s));
        Store(name, s);
        specs.push_back(FieldSpec{name, s});
    }
    Build(specs);
    for (size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE(specs[i].name);
        InitializeCrops* f = field(i);
        std::vector<engine::Ref<engine::GameObject>> before;
        for (auto* c : CropsOf(f)) before.emplace_back(c);
        ASSERT_FALSE(before.empty());

        f->FieldStatus(true);
        world.Step(0.02f); // removed crops go at the end of the frame

        const auto after = CropsOf(f);
        const size_t kept = std::count_if(before.begin(), before.end(), [](auto& c) { return c != nullptr; });
        if (statuses[i] == Status::seeded) {
            EXPECT_EQ(kept, before.size());
            EXPECT_GT(after.size(), before.size());
        } else {
            EXPECT_EQ(kept, 0u);
            ASSERT_FALSE(after.empty());
            // A job's progress is measured against the crops that are there.
            EXPECT_EQ(f->totalCropsInitialized, static_cast<int>(after.size()));
        }
    }
}

// A spraying job that ran out of time lays its field out without asking for crops; a field ready
// for spraying must still have crops the sprayer can touch.
TEST_F(FieldStatusTest, AReadyFieldLaidOutAfterAFailedSprayStillHasCropsToSpray) {
    Store("Field1", Status::canstartspraying);
    Build(FieldSpec{});
    InitializeCrops* f = field();
    for (auto* c : CropsOf(f)) c->GetComponent<engine::BoxCollider>()->SetEnabled(false); // sprayed in the job

    f->FieldStatus(false);
    world.Step(0.02f);

    const auto crops = CropsOf(f);
    ASSERT_FALSE(crops.empty());
    EXPECT_TRUE(CollidersOn(crops, true));
    EXPECT_EQ(f->totalCropsInitialized, static_cast<int>(crops.size()));
}

} // namespace
} // namespace farm
