// A race frame with the full field of cars driving (computer drivers, helpers' five rays each,
// waypoint triggers, ranking, interface) against the same scene's raw physics step alone. The race's
// own work is meant to keep the frame within 1.5 times the raw step: compare the two times (each
// frame holds exactly one physics step). Each benchmark races a fresh field from the same start for
// the same stretch of the race (a time-bound run would go on far past the finish, and how far would
// depend on the machine). The raw step's cars roll on with the last forces their drivers gave, so
// the frame benchmark also times the physics step inside its own frames ("step", µs a frame) and
// gives "ratio", the frame against that step: the same frames and state, whatever the machine's load.
#include <benchmark/benchmark.h>

#include <chrono>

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

using Clock = std::chrono::steady_clock;

// The physics step inside a frame: from the frame's last FixedUpdate (this component is created
// last, so it ticks last) to the end of the physics world's step (the stop system is added after it).
struct StepWatch {
    Clock::time_point start;
    double seconds = 0;
};

class StepStart final : public engine::Component {
public:
    StepWatch* watch = nullptr;
    void FixedUpdate() override { watch->start = Clock::now(); }
};

class StepStop final : public engine::WorldSystem {
public:
    StepWatch* watch = nullptr;
    void OnFixedStep(float) override { watch->seconds += std::chrono::duration<double>(Clock::now() - watch->start).count(); }
};

struct Race {
    engine::World world;
    engine::PhysicsWorld* physics = nullptr;
    StepWatch watch;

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
        world.CreateGameObject("Step Watch")->AddComponent<StepStart>()->watch = &watch;
        world.GetOrAddSystem<StepStop>().watch = &watch;
        world.Step(kFrame); // the watch started
    }
    ~Race() { engine::ResetProcessState(); }
};

constexpr int kFrames = 2500; // 50 s of racing from the start: the five-lap race is still on

void BM_RaceFrameFullField(benchmark::State& state) {
    Race r; // built before the timed loop
    r.watch.seconds = 0;
    const Clock::time_point begin = Clock::now();
    for (auto _ : state) r.world.Step(kFrame);
    const double frames = std::chrono::duration<double>(Clock::now() - begin).count();
    const double n = static_cast<double>(state.iterations());
    state.counters["step"] = n > 0 ? r.watch.seconds / n * 1e6 : 0;
    state.counters["ratio"] = r.watch.seconds > 0 ? frames / r.watch.seconds : 0;
    state.counters["cars"] = static_cast<double>(r.world.FindObjectOfType<racing::Mako_SceneManager>()->racerInfo.size());
}
BENCHMARK(BM_RaceFrameFullField)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(3);

void BM_RaceRawPhysicsStep(benchmark::State& state) {
    Race r; // built before the timed loop
    for (auto _ : state) r.physics->OnFixedStep(kFrame);
}
BENCHMARK(BM_RaceRawPhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(3);

} // namespace
