// A race frame with the full field of cars driving (computer drivers, helpers' five rays each,
// waypoint triggers, ranking, interface) against the same scene's raw physics step alone. The race's
// own work is meant to keep the frame within 1.5 times the raw step: compare the two times (each
// frame holds exactly one physics step). The raw step runs on after the race's frames, so its cars
// roll on with the last forces their drivers gave.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/physics/PhysicsWorld.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/RacingKeys.h"
#include "racing/race/Mako_SceneManager.h"
#include "scenes/RacingData.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr float kFrame = 0.02f; // one physics step per frame, so the two compare step for step

struct Race {
    engine::World world;
    engine::PhysicsWorld* physics = nullptr;

    Race() {
        engine::Debug::SetQuiet(true);
        engine::ResetProcessState();
        racing::FillRacingRecords(racing::ReadRacingData());
        racing::RaceData& rd = racing::RaceData::Shared();
        rd.numberOfRacers[0] = rd.racerLimit[0]; // the full field
        racing::keys::RaceLaps(0).Set(rd.lapLimit[0]);
        racing::Mako_SceneManager::computerDrivesPlayer = true;
        scenes::RegisterAllScenes(world);
        world.LoadScene("0City Circuit");
        world.StepSeconds(5.0, kFrame); // past the countdown: every car driving
        physics = world.GetSystem<engine::PhysicsWorld>();
    }
    ~Race() { engine::ResetProcessState(); }
};

Race& Shared() {
    static Race race;
    return race;
}

void BM_RaceFrameFullField(benchmark::State& state) {
    Race& r = Shared();
    for (auto _ : state) r.world.Step(kFrame);
    state.counters["cars"] = static_cast<double>(r.world.FindObjectOfType<racing::Mako_SceneManager>()->racerInfo.size());
}
BENCHMARK(BM_RaceFrameFullField)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RaceRawPhysicsStep(benchmark::State& state) {
    Race& r = Shared();
    for (auto _ : state) r.physics->OnFixedStep(kFrame);
}
BENCHMARK(BM_RaceRawPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
