#pragma once
// Tunes the scene to the machine once, on its first frame: the system memory picks a tier, the tier
// decides fog, the particle budget and the highest graphics level the machine is given. The player's
// graphics choice ("Graphics") applies below that ceiling: low means no shadows and a near far plane
// on the world cameras, medium and high keep the scene's shadows and view distance. A player who never
// chose gets the tier's best.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"

namespace farm {

enum class TierFog { Off, OnlyWhenHigh, Unchanged };

struct GraphicsTier {
    int fromMemoryMB = 0; // the smallest memory of the tier
    std::string logLine;
    TierFog fog = TierFog::Unchanged;
    int particleLimit = 200;
    int qualityCeiling = 2; // the highest graphics level the tier allows
};

class OptimizeGame final : public engine::Component {
public:
    engine::Ref<engine::GameObject> Fog; // may be absent
    engine::Ref<engine::GameObject> Water64bit;
    engine::Ref<engine::GameObject> Water32bit;
    float LowFarPlane = 120; // metres, world cameras at the low level

    // The tier of the machine this run, kept across scenes; the highest level by default.
    static inline int QualityCeiling = 2;
    static void ResetStatics() { QualityCeiling = 2; }
    static inline const bool registered_ = engine::ProcessState::Register("OptimizeGame", &OptimizeGame::ResetStatics);

    // Below 1000 MB, below 2000, below 3000, and the rest.
    static const GraphicsTier& TierFor(int memoryMB);
    // The level a choice (0 low, 1 medium, 2 high; anything else low) gets under the ceiling.
    static int EffectiveLevel(int chosen);
    // The player's choice: "Graphics", or the best the machine allows while the player never chose.
    static int ChosenLevel();
    // Sets the engine's quality level and what depends on it in `world`.
    static void ApplyGraphics(engine::World& world, int chosen);

    // The tier is known from the start, so the menu's settings can show what the machine allows.
    void Awake() override;
    void Update() override;
    bool done() const { return done_; }

private:
    void Run();
    bool done_ = false;
};

} // namespace farm
