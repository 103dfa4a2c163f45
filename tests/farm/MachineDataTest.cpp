// The machines' designer data and how the farm scene carries the machines.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/ComingDirection.h"
#include "farm/machinery/MachineJob.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/FarmScene.h"
#include "scenes/MachinesInScene.h"
#include "tests/farm/DataFileErrors.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using nlohmann::json;

// Each row gives a place in the file, the value put there and the complete message expected from
// LoadMachineryData. Messages name the file and the dotted path, so renaming a data field means
// changing its row too.
TEST(MachineData, EveryBadEntryIsNamedWithItsFile) {
    testing::ExpectEachBadEntryNamed("machinery.json", {
        {"/work/completeAbovePercent", 100, "data/machinery.json: work.completeAbovePercent: expected a share from 0 up to 100"},
        {"/work/workingTopSpeed/spraying", nullptr, "data/machinery.json: work.workingTopSpeed.spraying: missing"},
        {"/work/workingTopSpeed/plowing", 0, "data/machinery.json: work.workingTopSpeed.plowing: expected a number above 0"},
        {"/work/seededCropOneIn", 0, "data/machinery.json: work.seededCropOneIn: expected 1 or more"},
        {"/work/braking/factor", 1.5, "data/machinery.json: work.braking.factor: expected a factor from 0 up to 1"},
        {"/attach/braking/interval", 0, "data/machinery.json: attach.braking.interval: expected a number above 0"},
        {"/track/color", "brown", "data/machinery.json: track.color: expected a colour"},
        {"/machines/seeding", nullptr, "data/machinery.json: machines.seeding: missing"},
        {"/machines/plowing/workWidth", -2, "data/machinery.json: machines.plowing.workWidth: expected a number above 0"},
        {"/machines/spraying/effect/angle", 200, "data/machinery.json: machines.spraying.effect.angle: expected degrees"},
        {"/machines/harvesting/effect/rate", "lots", "data/machinery.json: machines.harvesting.effect.rate: expected a number"},
    }, [](const DataFile& f) { LoadMachineryData(f); });
}

class MachineDataTest : public testing::FarmTest {};

// Loads the registered farm scene and compares its objects with a separately loaded FarmLayout, so
// most expected values follow the layout data instead of being repeated here.
TEST_F(MachineDataTest, TheFarmSceneCarriesItsMachinesHitchesAndSideTriggers) {
    RegisterFarmScenes(world);
    world.LoadScene(kFarmSceneIndex);
    world.Step(0.02f);
    world.Step(0.02f);
    auto* gm = world.FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    const FarmLayout layout = LoadFarmLayout();

    for (const MachineLayout& m : layout.machines) {
        SCOPED_TRACE(m.name);
        auto* job = gm->MachineOf(m.job)->GetComponent<MachineJob>();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->Job, m.job);
        // This test stores no purchase, so ownership has to come from the layout alone. A stored
        // purchase would unlock a machine whatever its layout says.
        EXPECT_EQ(job->Unlocked, m.unlocked);
        EXPECT_EQ(job->AttachedPos.size(), m.hitch.size());
        EXPECT_EQ(job->DistanceOfCam, m.cameraDistance);
        EXPECT_GT(job->WorkWidth, 0);
        ASSERT_NE(job->Effects, nullptr);
        // The search includes inactive objects, because the effects stay switched off until a
        // machine is at work.
        EXPECT_NE(job->Effects->GetComponentInChildren<engine::ParticleSystem>(true), nullptr);
        // Comparing two truth values checks both directions: ploughs and seeders must have a
        // trail, and the other machines must not.
        EXPECT_EQ(job->Trail != nullptr, m.job == JobToDo::plowing || m.job == JobToDo::seeding);
    }
    // The harvester is reached through its own GameManager field, because it drives itself instead
    // of being hitched to a tractor.
    auto* harvester = gm->harvestor->GetComponent<MachineJob>();
    ASSERT_NE(harvester, nullptr);
    EXPECT_EQ(harvester->Job, JobToDo::harvesting);

    for (int i = 0; i < FarmLayout::TractorCount; ++i) {
        // The zone must be a child of the tractor with exactly this name, since it is looked up by
        // that name.
        engine::Transform* zone = gm->Vehicles[static_cast<size_t>(i)]->transform()->Find("AttachZone");
        ASSERT_NE(zone, nullptr);
        EXPECT_NE(zone->gameObject()->GetComponent<AttachMachine>(), nullptr) << "tractor " << i;
    }
    GameObject* selling = world.Find(layout.sellingPoint.name);
    ASSERT_NE(selling, nullptr);
    for (const char* side : {"RightSide", "LeftSide"})
        EXPECT_NE(selling->transform()->Find(side)->gameObject()->GetComponent<ComingDirection>(), nullptr) << side;

    // Each field counts as entered anywhere on it.
    for (const FieldLayout& f : layout.fields) {
        SCOPED_TRACE(f.fieldName);
        auto* entrance = world.Find(f.fieldName)->GetComponent<engine::BoxCollider>();
        ASSERT_NE(entrance, nullptr);
        EXPECT_GE(entrance->size.value().x, f.size.x);
        // The field's size is two-dimensional, so its y is compared with the box's z, the depth
        // along the ground.
        EXPECT_GE(entrance->size.value().z, f.size.y);
    }
}

} // namespace
} // namespace farm
