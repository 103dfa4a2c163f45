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
} // namespace
