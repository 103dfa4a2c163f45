// The crop plants of a field drawn by instancing: the per-frame walk when nothing changed, and the
// rebuild after a growth check resized every crop.
#include <benchmark/benchmark.h>

#include "farm/fields/Crop.h"
#include "farm/fields/CropInstancer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Lays out a field of crops with one plant renderer each, beside an instancer that draws them, and
// times the instancer's Refresh on its own instead of whole frames. The constructor does all the
// building and one world step, so neither falls in the timed loops. The two benchmarks share this
// fixture and differ only in whether the crops are rescaled between refreshes.
struct CropField {
    engine::World world;
    engine::GameObject* field = nullptr;
    farm::CropInstancer* instancer = nullptr;
    std::vector<engine::GameObject*> crops;

    explicit CropField(int cropCount, int plantsPerCrop) {
        engine::Debug::SetQuiet(true);
        auto look = engine::MakeMaterial(engine::Color::white());
        field = world.CreateGameObject("Field");
        for (int i = 0; i < cropCount; ++i) {
            engine::GameObject* crop = world.CreateGameObject("Crop");
            crop->tag = "crop";
            crop->transform()->SetParent(field->transform(), false);
            // Rows of 64 crops, 2 units apart: crop 130 is column 2 of row 2, so it stands at x 4,
            // z 4.
            crop->transform()->localPosition = {static_cast<float>(i % 64) * 2.f, -0.22f, static_cast<float>(i / 64) * 2.f};
            crop->AddComponent<farm::Crop>();
            engine::GameObject* plant = world.CreateGameObject("Plant");
            plant->transform()->SetParent(crop->transform(), false);
            plant->AddComponent<engine::MeshRenderer>()->SetMaterial(look);
            crops.push_back(crop);
        }
        engine::GameObject* plants = world.CreateGameObject("CropPlants");
        plants->transform()->SetParent(field->transform(), false);
        instancer = plants->AddComponent<farm::CropInstancer>();
        instancer->Field = field;
        instancer->Plants = plants->AddComponent<engine::InstancedMeshRenderer>();
        instancer->PlantsPerCrop = plantsPerCrop;
        world.Step(1.f / 60.f);
    }
};

void BM_CropPlantsUnchanged(benchmark::State& state) {
    CropField f(static_cast<int>(state.range(0)), 48);
    for (auto _ : state) benchmark::DoNotOptimize(f.instancer->Refresh());
    // Items here are crops, while the growth benchmark counts plants, so the two item rates are
    // not directly comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CropPlantsUnchanged)->Arg(40)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_CropPlantsAfterGrowth(benchmark::State& state) {
    CropField f(static_cast<int>(state.range(0)), 48);
    float size = 0.1f;
    for (auto _ : state) {
        // The size changes on each pass, so no refresh finds the scales it saw last time. Writing
        // the scales is inside the timed loop and counts towards the result.
        size += 0.001f;
        for (auto* crop : f.crops) crop->transform()->localScale = {size, size, size};
        benchmark::DoNotOptimize(f.instancer->Refresh());
    }
    // 48 matches the plants per crop given to the fixture: 4000 crops make 192000 items per pass.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 48);
}
BENCHMARK(BM_CropPlantsAfterGrowth)->Arg(40)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace
