/*
 * Picks a memory tier and applies it to the scene's fog, lights, particles and cameras. Awake
 * stores the tier's ceiling in the process-wide QualityCeiling, and the first Update does the
 * tuning pass once. ChosenLevel and EffectiveLevel both read that ceiling, so it has to be set
 * before either result means anything for this machine.
 */
#include "farm/menus/OptimizeGame.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "farm/gameplay/Keys.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace farm {

namespace {

// Rows must stay in ascending order of memory, because TierFor scans from the back and takes the
// first row that fits.
const std::array<GraphicsTier, 4> kTiers{{
    {0, "For 1 GB Ram", TierFog::Off, 50, 0},
    {1000, "For 2 GB Ram", TierFog::OnlyWhenHigh, 100, 1},
    {2000, "For 3 GB Ram", TierFog::Unchanged, 200, 2},
    {3000, "For 4 GB Ram", TierFog::Unchanged, 200, 2},
}};

// Cameras that show the world on the screen; map views (no fog, seen from far above) and cameras
// drawing into textures keep their own far planes.
bool WorldCamera(const engine::Camera& cam) { return !cam.targetTexture && !cam.orthographic && cam.allowFog; }

// Every component of a kind in the world, on hidden objects too (machines' effects start hidden).
template <class T>
std::vector<T*> AllOf(engine::World& world) {
    std::vector<T*> out;
    for (engine::GameObject* go : world.AllObjects())
        if (T* c = go->GetComponent<T>()) out.push_back(c);
    return out;
}

} // namespace

// With 2500 MB the 3000 row fails and the 2000 row matches. A negative size matches no row and
// falls back to the lowest tier.
const GraphicsTier& OptimizeGame::TierFor(int memoryMB) {
    for (size_t i = kTiers.size(); i-- > 0;)
        if (memoryMB >= kTiers[i].fromMemoryMB) return kTiers[i];
    return kTiers[0];
}

// An unknown choice becomes low before the ceiling is applied, so 7 gives 0, while 2 under a
// ceiling of 1 gives 1.
int OptimizeGame::EffectiveLevel(int chosen) {
    const int level = (chosen == 1 || chosen == 2) ? chosen : 0;
    return std::clamp(std::min(level, QualityCeiling), 0, 2);
}

int OptimizeGame::ChosenLevel() {
    if (!engine::PlayerPrefs::HasKey(keys::Graphics.text)) return QualityCeiling;
    const int g = keys::Graphics.Get();
    return (g == 1 || g == 2) ? g : 0;
}

void OptimizeGame::ApplyGraphics(engine::World& world, int chosen) {
    const int level = EffectiveLevel(chosen);
    world.services.qualityLevel = level;
    for (engine::Light* light : AllOf<engine::Light>(world))
        light->shadows = level == 0 ? engine::LightShadows::None : engine::LightShadows::Soft;
}

void OptimizeGame::Awake() { QualityCeiling = TierFor(gameObject()->world().services.system.systemMemorySize).qualityCeiling; }

void OptimizeGame::Update() {
    if (done_) return;
    done_ = true;
    Run();
}

void OptimizeGame::Run() {
    engine::World& world = gameObject()->world();
    const engine::SystemInfo& system = world.services.system;
    const GraphicsTier& tier = TierFor(system.systemMemorySize);
    QualityCeiling = tier.qualityCeiling;

    // Fog tests the choice before the ceiling caps it. In the 1000 MB tier a stored 2 turns fog on
    // although the level is capped at 1; a player who never chose gets 1 and no fog.
    if (tier.fog != TierFog::Unchanged) {
        const bool fog = tier.fog == TierFog::OnlyWhenHigh && ChosenLevel() == 2;
        if (Fog) Fog->SetActive(fog);
        engine::RenderSettings::fog = fog;
    }
    engine::Debug::Log(tier.logLine);

    const int chosen = ChosenLevel();
    ApplyGraphics(world, chosen);

    // Taking the minimum only lowers budgets: under a limit of 100, a system with 30 particles
    // keeps 30 and one with 500 drops to 100.
    for (engine::ParticleSystem* particles : AllOf<engine::ParticleSystem>(world))
        particles->maxParticles = std::min(particles->maxParticles, tier.particleLimit);

    if (EffectiveLevel(chosen) == 0)
        for (engine::Camera* cam : AllOf<engine::Camera>(world))
            if (WorldCamera(*cam)) cam->farClipPlane = std::min(cam->farClipPlane, LowFarPlane);

    if (Water32bit) {
        std::string cpu = system.processorType;
        std::transform(cpu.begin(), cpu.end(), cpu.begin(), [](unsigned char c) { return std::toupper(c); });
        if (cpu.find("ARM") != std::string::npos) engine::Debug::Log(sizeof(void*) == 8 ? "ARM64" : "ARM");
    }
}

} // namespace farm
