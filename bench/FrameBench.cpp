#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"

namespace {
// A component that does a trivial amount of per-frame work.
class Spinner final : public engine::Component {
public:
    float angle = 0;
    void Update() override { angle += engine::Time::deltaTime(); }
};

void BM_FrameEmpty(benchmark::State& state) {
    engine::Debug::SetQuiet(true);
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateGameObject("spinner")->AddComponent<Spinner>();
    world.Step(1.f / 60.f);
    for (auto _ : state) world.Step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameEmpty)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A component with a routine and a repeating delayed call, as many farm objects have.
class Ticker final : public engine::Component {
public:
    int ticks = 0;
    void Start() override {
        InvokeRepeating(&Ticker::Tick, 1.f, 1.f);
        StartCoroutine(Loop());
    }
    void Tick() { ++ticks; }
    engine::Routine Loop() {
        for (;;) co_await engine::WaitForSeconds{0.5f};
    }
};

// Leaving a scene of N such objects for an empty one: unloading must stay linear.
void BM_SceneSwitch(benchmark::State& state) {
    engine::Debug::SetQuiet(true);
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    world.RegisterScene(0, "Full", [count](engine::World& w) {
        for (int i = 0; i < count; ++i) w.CreateGameObject("ticker")->AddComponent<Ticker>();
    });
    world.RegisterScene(1, "Empty", [](engine::World&) {});
    for (auto _ : state) {
        state.PauseTiming();
        world.LoadScene(0);
        world.Step(1.f / 60.f);
        world.Step(1.f / 60.f);
        world.LoadScene(1);
        state.ResumeTiming();
        world.Step(1.f / 60.f);
    }
}
BENCHMARK(BM_SceneSwitch)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
