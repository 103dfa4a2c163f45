// The headless farm frame against the same scene's physics step alone, with the designer's fields
// (no crops yet) and with every field ready to harvest; then every field ready to harvest at the
// designer's crop density and at eight times it. The frame should cost no more than two physics
// steps, and eight times the crops no more than three times the frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "farm/gameplay/Keys.h"
#include "platform/engine/ProcessState.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// The measured loop on its own, so callgrind can count it alone:
//   TF_BENCH_ITERATIONS=50 valgrind --tool=callgrind --toggle-collect='*Measured*' benchmarks --benchmark_filter=...
template <class F>
__attribute__((noinline)) void Measured(benchmark::State& state, F&& step) {
    for (auto _ : state) step();
}

// A fixed number of iterations when TF_BENCH_ITERATIONS is set (instruction counts per iteration).
benchmark::internal::Benchmark* Fixed(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("TF_BENCH_ITERATIONS"); n && std::atoi(n) > 0) b->Iterations(std::atoi(n));
    return b->Unit(benchmark::kMicrosecond);
}

struct Farm {
    engine::World world;

    // `density` multiplies the field parts a field is laid out in (and so its crops).
    Farm(bool ready, float density) {
        engine::Debug::SetQuiet(true);
        engine::ResetProcessState();
        world.services.random.Seed(7);
        world.services.network = engine::NetworkReachability::NotReachable;
        if (ready)
            for (int i = 1; i <= 10; ++i) farm::keys::CurrentStatus("Field" + std::to_string(i)).Set("canstartharvesting");
        scenes::RegisterAllScenes(world);
        farm::FarmLayout layout = farm::LoadFarmLayout();
        layout.fieldPartSpacing /= std::sqrt(density);
        world.RegisterScene(farm::kFarmSceneIndex, farm::kFarmSceneName,
                            [layout](engine::World& w) { farm::BuildFarmScene(w, layout); });
        world.LoadScene(farm::kFarmSceneIndex);
        for (int i = 0; i < 120; ++i) world.Step(kFrame);
    }
    ~Farm() { engine::ResetProcessState(); }
};

void FarmFrame(benchmark::State& state, bool ready) {
    Farm f(ready, 1.f);
    const double fixedBefore = f.world.time.fixedTime;
    const auto framesBefore = f.world.time.frameCount;
    Measured(state, [&] { f.world.Step(kFrame); });
    state.counters["fixedSteps"] = (f.world.time.fixedTime - fixedBefore) / f.world.time.fixedDeltaTime /
                                   static_cast<double>(f.world.time.frameCount - framesBefore);
    state.counters["timeScale"] = f.world.time.timeScale;
}

void FarmPhysicsStep(benchmark::State& state, bool ready) {
    Farm f(ready, 1.f);
    auto* physics = f.world.GetSystem<engine::PhysicsWorld>();
    if (!physics) state.SkipWithError("the farm has no physics");
    const auto before = physics ? physics->stats() : engine::PhysicsWorld::Stats{};
    Measured(state, [&] { physics->OnFixedStep(f.world.time.fixedDeltaTime); });
    if (!physics) return;
    // Static colliders looked at per step (only the ones something moved or changed).
    const auto after = physics->stats();
    state.counters["colliders"] = after.colliders;
    state.counters["staticLooks"] = static_cast<double>(after.staticColliderSyncs - before.staticColliderSyncs) /
                                    static_cast<double>(state.iterations());
}

void FarmFrameDense(benchmark::State& state) {
    Farm f(true, static_cast<float>(state.range(0)));
    Measured(state, [&] { f.world.Step(kFrame); });
}

const bool registered = [] {
    Fixed(benchmark::RegisterBenchmark("BM_FarmFrame/designer", FarmFrame, false));
    Fixed(benchmark::RegisterBenchmark("BM_FarmFrame/ready", FarmFrame, true));
    Fixed(benchmark::RegisterBenchmark("BM_FarmPhysicsStep/designer", FarmPhysicsStep, false));
    Fixed(benchmark::RegisterBenchmark("BM_FarmPhysicsStep/ready", FarmPhysicsStep, true));
    Fixed(benchmark::RegisterBenchmark("BM_FarmFrameCropDensity", FarmFrameDense))->Arg(1)->Arg(8);
    return true;
}();

} // namespace
