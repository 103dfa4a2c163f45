// The headless farm frame with every field's workers at work, the cows about and a plough painting
// a field, against the same farm without workers, cows or painting. The workers and the painting
// are meant to add no more than a tenth to the frame.
#include <benchmark/benchmark.h>

#include "farm/fields/FarmerAnimation.h"
#include "farm/fields/FieldGround.h"
#include "farm/fields/FollowPath.h"
#include "farm/fields/InitializeCrops.h"
#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"
#include "farm/machinery/MachineJob.h"
#include "farm/presentation/DisableIt.h"
#include "platform/engine/ProcessState.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.f / 60.f;

struct Farm {
    engine::World world;
    farm::GameManager* gm = nullptr;
    farm::MachineJob* plough = nullptr;
    float along = 0;

    enum class Living { none, nearField, everyField };

    explicit Farm(Living living) {
        engine::Debug::SetQuiet(true);
        engine::ResetProcessState();
        world.services.random.Seed(7);
        world.services.network = engine::NetworkReachability::NotReachable;
        // Every field in a status that shows its workers, crops laid out alike in both farms.
        for (int i = 1; i <= 10; ++i) farm::keys::CurrentStatus("Field" + std::to_string(i)).Set("sprayed");
        scenes::RegisterAllScenes(world);
        world.LoadScene(farm::kFarmSceneIndex);
        world.Step(kFrame);
        world.Step(kFrame);
        gm = world.FindObjectOfType<farm::GameManager>();
        plough = gm->plow->GetComponent<farm::MachineJob>();
        plough->GetComponent<engine::Rigidbody>()->isKinematic = true;
        if (living == Living::nearField) {
            // As in play: the tractor beside Field1, the distance culling hides the workers far from it.
            engine::VehicleController* tractor = gm->ChosenTractor();
            tractor->GetComponent<engine::Rigidbody>()->isKinematic = true;
            tractor->transform()->SetPosition({20, 0.3f, 560});
        } else {
            // Every worker at work, whatever the distance.
            for (auto* culling : world.FindObjectsOfType<farm::DisableIt>()) culling->SetEnabled(false);
        }
        if (living == Living::none) {
            for (auto* w : world.FindObjectsOfType<farm::FarmerAnimation>()) engine::Destroy(w->gameObject());
            for (auto* c : world.FindObjectsOfType<farm::FollowPath>()) engine::Destroy(c->gameObject());
            plough->Brush = nullptr;
        }
        // The plough at work in Field1 (the job's field) whether or not it paints.
        farm::keys::CurrentJobField.Set("Field1");
        farm::GameManager::CanStartJob = true;
        farm::GameManager::StartJob = true;
        plough->StartTexturing();
        // Past the culling's first check.
        for (int i = 0; i < 180; ++i) Frame();
    }
    ~Farm() { engine::ResetProcessState(); }

    // Moves the plough on down a row of Field1 (x 60..180, z 510..610) at working speed, then steps.
    void Frame() {
        along += 2.8f * kFrame;
        const float row = std::floor(along / 100.f);
        const float z = std::fmod(along, 100.f);
        plough->transform()->SetPositionAndRotation({60 + std::fmod(row * 6.f, 120.f), 0.05f, 610 - z},
                                                    engine::Quaternion::Euler(0, 180, 0));
        world.Step(kFrame);
    }
};

void BM_FarmFrameWithoutWorkersOrPainting(benchmark::State& state) {
    Farm f(Farm::Living::none);
    for (auto _ : state) f.Frame();
}
BENCHMARK(BM_FarmFrameWithoutWorkersOrPainting)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void Living(benchmark::State& state, Farm::Living living, int workers) {
    Farm f(living);
    int painted = 0, working = 0;
    for (auto* g : f.world.FindObjectsOfType<farm::FieldGround>()) painted += g->OwnTiles();
    for (auto* w : f.world.FindObjectsOfType<farm::FarmerAnimation>()) working += w->gameObject()->activeInHierarchy();
    if (painted == 0 || working != workers)
        state.SkipWithError(("the workers or the painting are not at work: " + std::to_string(working) + " workers, " +
                             std::to_string(painted) + " tiles").c_str());
    for (auto _ : state) f.Frame();
    state.counters["workers"] = working;
}

// Every field's four workers at once (no distance culling), the cows, and the plough painting.
void BM_FarmFrameWithWorkersAndPainting(benchmark::State& state) { Living(state, Farm::Living::everyField, 40); }
BENCHMARK(BM_FarmFrameWithWorkersAndPainting)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// As in play: the distance culling leaves the worked field's four workers at work; the plough painting.
void BM_FarmFrameWithNearWorkersAndPainting(benchmark::State& state) { Living(state, Farm::Living::nearField, 4); }
BENCHMARK(BM_FarmFrameWithNearWorkersAndPainting)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
