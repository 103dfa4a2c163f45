// Crops growing on the wall clock: the growth checks, the thresholds, the countdown texts, and
// growth while the game is closed.
#include <algorithm>

#include "farm/fields/Crop.h"
#include "farm/gameplay/GameManager.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FieldTestScene.h"
#include "tests/support/LogLines.h"

namespace farm {
namespace {

using Status = fieldCurrentStatus;
using testing::At;
using testing::FieldSpec;
using testing::FieldTest;

class CropGrowthTest : public FieldTest {
protected:
    float Scale() const { return keys::Scale(field()->fieldName).Get(); }
    std::string SprayingCountdown() const { return keys::CropTimerForSpraying(field()->fieldName).Get(); }
    std::string HarvestingCountdown() const { return keys::CropTimerForHarvesting(field()->fieldName).Get(); }

    // What the seeder leaves behind on the field parts it passes: plants with their colliders off.
    void SeederCrops(int n) {
        for (int i = 0; i < n; ++i) {
            engine::GameObject* crop = world.Instantiate(field()->Crops.get(), {}, {}, field()->transform());
            crop->GetComponent<engine::BoxCollider>()->SetEnabled(false);
            crop->SetActive(true);
        }
    }
    // As a machine's job completes on the field: the new stored status, the countdown, the layout.
    void CompleteJob(Status next, bool initializeCrops) {
        Store(field()->fieldName, next);
        field()->StartRealTimer();
        field()->FieldStatus(initializeCrops);
    }
    bool AllCrops(const std::function<bool(engine::GameObject*)>& pred) const {
        const auto crops = CropsOf(field());
        return !crops.empty() && std::all_of(crops.begin(), crops.end(), pred);
    }
    static bool ColliderOn(engine::GameObject* c) { return c->GetComponent<engine::BoxCollider>()->enabled(); }
};

TEST_F(CropGrowthTest, SeededAtTenTheFieldIsReadyForSprayingAtTheCheckAfterFiftyMinutes) {
    Store("Field1", Status::soiled);
    Build(FieldSpec{});
    SeederCrops(12);
    CompleteJob(Status::seeded, false);

    EXPECT_EQ(SprayingCountdown(), "2025-06-01 10:00:00");
    EXPECT_FLOAT_EQ(Scale(), 0.1f) << "the first check runs at once";

    Play(3000 - 0.5);
    EXPECT_LT(Scale(), 0.7f);
    Play(1); // the check that sees 50 minutes
    EXPECT_EQ(Scale(), 0.70000005f);
    EXPECT_EQ(Stored(), "seeded");
    EXPECT_TRUE(AllCrops([](auto* c) { return c->transform()->localScale.value().x == 0.70000005f; }));

    Play(29);
    EXPECT_EQ(Stored(), "seeded");
    Play(1); // the next check, 30 s later
    EXPECT_EQ(Stored(), "canstartspraying");
    EXPECT_TRUE(keys::CropIsfullyGrownForSpraying("Field1").Get());
    EXPECT_TRUE(field()->CropIsfullyGrownForSpraying);
    EXPECT_FLOAT_EQ(Scale(), 0.7f);
    EXPECT_EQ(field()->fieldStatus, Status::seeded) << "growth moves the stored status only";
    // The countdown is cleared only for a field laid out as ready; this one is still seeded in memory.
    EXPECT_EQ(SprayingCountdown(), "2025-06-01 10:00:00");
    // The sprayer must be able to touch every plant, and its progress counts all of them.
    EXPECT_TRUE(AllCrops(ColliderOn));
    EXPECT_EQ(field()->totalCropsInitialized, 12);

    EXPECT_FALSE(field()->IsInvoking(&InitializeCrops::GrowPlant)) << "growth checks stop once the field is ready";
}

TEST_F(CropGrowthTest, SprayedWithAHarvestingCountdownTheFieldIsReadyFortyMinutesLater) {
    Store("Field1", Status::canstartspraying);
    keys::CropTimerForSpraying("Field1").Set("2025-06-01 08:00:00"); // never cleared: left from seeding
    Build(FieldSpec{});
    wallClock->Set(At("2025-06-01 11:00:00"));
    CompleteJob(Status::sprayed, true);
    world.Step(0.02f); // the crops ready for spraying go at the end of the frame

    EXPECT_EQ(HarvestingCountdown(), "2025-06-01 11:00:00");
    EXPECT_FLOAT_EQ(Scale(), 0.82f);
    EXPECT_EQ(timer()->TimeRemaining(), 60) << "the harvesting countdown rules over the spraying one";
    EXPECT_TRUE(AllCrops([](auto* c) { return !ColliderOn(c); }));

    Play(2401.5 - 0.02); // checks run 1 s after spraying, then every 30 s
    EXPECT_EQ(Stored(), "sprayed");
    EXPECT_GE(Scale(), 1.3f) << "the check at 2401 s saw 40 minutes";
    Play(29);
    EXPECT_EQ(Stored(), "sprayed");
    Play(1);
    EXPECT_EQ(Stored(), "canstartharvesting");
    EXPECT_TRUE(keys::CropIsfullyGrown("Field1").Get());
    EXPECT_TRUE(field()->CropIsfullyGrown);
    EXPECT_FLOAT_EQ(Scale(), 1.3f);
    EXPECT_TRUE(AllCrops(ColliderOn));
    EXPECT_TRUE(AllCrops([this](engine::GameObject* c) {
        return c->GetComponentInChildren<engine::MeshRenderer>()->sharedMaterial == field()->SprayedCropsMat;
    }));
    EXPECT_EQ(field()->totalCropsInitialized, static_cast<int>(CropsOf(field()).size()));
}

// Ready for spraying while the game ran (or after it was started again), the field is still seeded
// in memory when spraying completes: the harvest countdown starts all the same, so the crop grows
// for its forty minutes after spraying instead of being ripe at the next check.
TEST_F(CropGrowthTest, SprayedWhileStillSeededInMemoryTheCropGrowsFortyMinutesFromTheSpraying) {
    Store("Field1", Status::soiled);
    Build(FieldSpec{});
    CompleteJob(Status::seeded, false);
    Play(3031);
    ASSERT_EQ(Stored(), "canstartspraying");
    ASSERT_EQ(field()->fieldStatus, Status::seeded);

    CompleteJob(Status::sprayed, true);
    EXPECT_EQ(HarvestingCountdown(), "2025-06-01 10:50:31");
    EXPECT_FLOAT_EQ(Scale(), 0.82f); // (0 + 60) x 0.012 + 0.1
    Play(2371.5);
    EXPECT_EQ(Stored(), "sprayed") << "not ripe before forty minutes";
    Play(60);
    EXPECT_EQ(Stored(), "canstartharvesting");
}

TEST_F(CropGrowthTest, OnePartInFiveGetsACropAndANewCropIsASprout) {
    keys::CropTimerForSpraying("Big").Set("2025-06-01 10:00:00");
    Store("Big", Status::seeded);
    Store("Bare", Status::seeded);
    // 50 × 40 parts, and a field with none.
    Build({FieldSpec{"Big", Status::seeded, CropToGrow::corn, {500, 400}},
           FieldSpec{"Bare", Status::seeded, CropToGrow::corn, {100, 60}, true}});
    ASSERT_EQ(field(0)->totalfieldParts, 2000);

    const auto crops = CropsOf(field(0));
    EXPECT_NEAR(static_cast<double>(crops.size()), 400, 60);
    EXPECT_EQ(field(0)->totalCropsInitialized, static_cast<int>(crops.size()));
    // No minute has passed: the plants are sprouts of 0.112 while the stored size is 0.1.
    for (auto* c : crops) EXPECT_FLOAT_EQ(c->transform()->localScale.value().y, 0.112f);
    EXPECT_FLOAT_EQ(keys::Scale("Big").Get(), 0.1f);
    EXPECT_TRUE(CropsOf(field(1)).empty());
    EXPECT_EQ(field(1)->totalCropsInitialized, 0);
}

TEST_F(CropGrowthTest, MomentsReadBackToTheSameSecond) {
    for (const char* text : {"2025-06-01 10:00:00", "2024-02-29 23:59:59", "2025-12-31 00:00:01", "2031-01-01 00:00:00"}) {
        const engine::DateTime moment = At(text);
        const std::string stored = RealTimer::MomentText(moment);
        EXPECT_EQ(stored, text);
        const auto back = RealTimer::ReadMoment(stored);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(back->ToSeconds(), moment.ToSeconds()) << text;
    }
}

// A countdown that cannot be read back, lies in the future after the clock was set back, or is
// missing from a growing field starts again now: the field grows and is ready 50 minutes later.
TEST_F(CropGrowthTest, AnUnreadableCountdownStartsAgainNowAndTheFieldStillGrows) {
    const char* stored[] = {"", "yesterday", "2025-13-01 10:00:00", "01/06/2025 10:00:00", "2025-06-01 12:30:00"};
    std::vector<FieldSpec> specs;
    for (size_t i = 0; i < std::size(stored); ++i) {
        const std::string name = "Field" + std::to_string(i + 1);
        Store(name, Status::seeded);
        keys::CropTimerForSpraying(name).Set(stored[i]);
        specs.push_back(FieldSpec{name, Status::seeded});
    }
    const std::vector<std::string> log = BuildLogged(specs);

    for (size_t i = 0; i < std::size(stored); ++i) {
        SCOPED_TRACE(std::string("stored \"") + stored[i] + "\"");
        const std::string name = field(i)->fieldName;
        EXPECT_EQ(keys::CropTimerForSpraying(name).Get(), "2025-06-01 10:00:00");
        EXPECT_EQ(timer(i)->TimeRemaining(), 60);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                [&](const std::string& l) { return l.find(name + ":") != std::string::npos; }));
    }
    Play(49 * 60);
    for (size_t i = 0; i < std::size(stored); ++i) EXPECT_EQ(Stored(i), "seeded") << stored[i];
    Play(2 * 60);
    for (size_t i = 0; i < std::size(stored); ++i) EXPECT_EQ(Stored(i), "canstartspraying") << stored[i];
}

// A damaged save's texts reach the log cut and escaped: a megabyte of field status or countdown
// holding control bytes is one short line each, and the fields still start.
TEST_F(CropGrowthTest, StoredTextsReachTheLogCutAndEscaped) {
    const std::string hostile = "\x1b[2J\n" + std::string(1 << 20, 's') + "\r";
    keys::CurrentStatus("Field1").Set(hostile);
    Store("Field2", Status::seeded);
    keys::CropTimerForSpraying("Field2").Set(hostile);
    std::vector<std::string> lines;
    {
        log_lines::Capture log(true);
        Build({FieldSpec{"Field1", Status::fresh}, FieldSpec{"Field2", Status::seeded}});
        lines = log.lines;
    }
    EXPECT_TRUE(log_lines::AllTame(lines));
    for (const char* said : {"Field1: stored status \"\\x1b[2J\\x0asss", "Field2: countdown \"\\x1b[2J\\x0asss"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(said) != std::string::npos; }),
                  1)
            << said;
    EXPECT_EQ(Stored(0), "fresh");
    EXPECT_EQ(keys::CropTimerForSpraying("Field2").Get(), "2025-06-01 10:00:00");
}

// Seed a field, close the game, let 50 minutes pass, start again: ready for spraying without the
// game having run in between.
TEST_F(CropGrowthTest, CropsGrowWhileTheGameIsClosed) {
    const auto field7 = [](GameManager* manager) -> InitializeCrops* {
        for (auto& f : manager->AllFields)
            if (f->FieldName() == "Field7") return static_cast<InitializeCrops*>(f.get());
        return nullptr;
    };
    {
        engine::World first;
        first.services.clock = std::make_unique<engine::SteppedWallClock>(At("2025-06-01 10:00:00"));
        GameManager* manager = BuildFarmScene(first, LoadFarmLayout());
        first.StepFrames(5, 0.02f);
        InitializeCrops* f = field7(manager);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(keys::CurrentStatus("Field7").Get(), "soiled");
        keys::CurrentStatus("Field7").Set("seeded");
        f->StartRealTimer();
        f->FieldStatus(false);
        first.StepFrames(5, 0.02f);
    } // the game is closed; only the store is left
    GameManager::ResetStatics();

    engine::World second;
    second.services.clock = std::make_unique<engine::SteppedWallClock>(At("2025-06-01 10:50:00"));
    GameManager* manager = BuildFarmScene(second, LoadFarmLayout());
    InitializeCrops* f = field7(manager);
    ASSERT_NE(f, nullptr);
    second.StepSeconds(1.1, 0.02f); // the first growth check after the farm starts
    EXPECT_EQ(keys::CurrentStatus("Field7").Get(), "canstartspraying");
    EXPECT_TRUE(keys::CropIsfullyGrownForSpraying("Field7").Get());
    EXPECT_EQ(keys::CurrentStatus("Field8").Get(), "soiled");
}

} // namespace
} // namespace farm
