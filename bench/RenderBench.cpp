// Renderer and mixer costs on the CPU, without a GPU: what every frame pays headless as well.
#include <benchmark/benchmark.h>

#include "RenderFarmScene.h"
#include "platform/audio/AudioMixer.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Ribbon.h"

using namespace engine;

namespace {

// Times BuildRenderQueue alone. The world is stepped once before the loop and not inside it, so
// each iteration queues the same unchanged scene. No RenderSystem is attached here, unlike in the
// headless frame benchmark below.
void BM_RenderQueueFarm(benchmark::State& state) {
    Debug::SetQuiet(true);
    World world;
    benchscene::BuildFarm(world);
    world.Step(1.f / 60.f);
    Camera* cam = Camera::MainIn(world);
    // Declared outside the loop so that whatever it holds carries over between iterations; a fresh
    // one per pass would time a cold cache instead.
    BoundsCache bounds;
    for (auto _ : state) {
        RenderQueue q = BuildRenderQueue(world, *cam, bounds);
        benchmark::DoNotOptimize(q.opaque.data());
    }
}
BENCHMARK(BM_RenderQueueFarm)->Unit(benchmark::kMicrosecond);

// A whole headless frame of the farm scene: simulation of effects plus queues, no drawing.
void BM_FrameNullBackendFarm(benchmark::State& state) {
    Debug::SetQuiet(true);
    World world;
    RenderSystem::Attach(world);
    benchscene::BuildFarm(world);
    // One step before timing keeps first-frame work out of the result.
    world.Step(1.f / 60.f);
    for (auto _ : state) world.Step(1.f / 60.f);
}
BENCHMARK(BM_FrameNullBackendFarm)->Unit(benchmark::kMicrosecond);

void BM_ParticleSimulate(benchmark::State& state) {
    World world;
    auto* ps = world.CreateGameObject("Dust")->AddComponent<ParticleSystem>();
    ps->maxParticles = static_cast<int>(state.range(0));
    // With no emission and a lifetime of 1e6 seconds, which is 60 million steps of 1/60, the
    // particle count stays put while the loop runs.
    ps->startLifetime = 1e6f;
    ps->emissionRate = 0.f;
    // Comes after maxParticles is set, since the burst is sized from it.
    ps->Emit(ps->maxParticles);
    for (auto _ : state) ps->Simulate(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleSimulate)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RibbonBuild(benchmark::State& state) {
    std::vector<RibbonPoint> pts;
    // A gentle wave: 500 points, 0.5 apart, run from x = 0 to 249.5, with z swinging between -1
    // and 1.
    for (int i = 0; i < state.range(0); ++i) pts.push_back({{static_cast<float>(i) * 0.5f, 0, std::sin(static_cast<float>(i) * 0.1f)}, 1.f});
    Mesh m;
    for (auto _ : state) BuildRibbon(pts, {0, 10, 0}, LineAlignment::Flat, 2, m);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RibbonBuild)->Arg(500)->Unit(benchmark::kMicrosecond);

// One device buffer (1024 samples) with 32 sources sounding.
void BM_MixerRender(benchmark::State& state) {
    AudioMixer mixer;
    auto clip = AudioClip::Synth("engine");
    std::vector<AudioSource::Voice> voices;
    // Ids run from 1 to 32 without repeats, and the factor from 1.00 to 1.31, so no two voices
    // match although they share one clip.
    for (std::uint64_t i = 0; i < 32; ++i) voices.push_back({i + 1, clip, 0.0, 0.1f, 1.f + 0.01f * static_cast<float>(i), true});
    mixer.Sync(voices, 1.f);
    // Render gets a bare pointer and a count, so this size and the 1024 passed below must change
    // together.
    std::vector<float> out(1024);
    for (auto _ : state) mixer.Render(out.data(), 1024);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixerRender)->Unit(benchmark::kMicrosecond);

} // namespace
