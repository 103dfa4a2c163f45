#pragma once
// The farm's small world behaviours: distance culling of the workers and the pasture's animals,
// the follow camera's shake on hard knocks, the hay bales' knock sound, the full-screen key.
// Numbers from data/presentation.json.
#include "platform/engine/Engine.h"
#include "scenes/FarmDataFile.h"

namespace farm {

class GameManager;

struct PresentationData {
    float checkSeconds = 2, farmersDistance = 50, animalsDistance = 80;
    float maximumStress = 0.6f, range = 45, hardKnockSpeed = 0;
    float maxAngle = 4, maxOffset = 0.25f, frequency = 16, decayPerSecond = 1.1f;
};

// Read and checked before anything is built: DataError names the file and entry.
PresentationData LoadPresentationData(const DataFile& file);
PresentationData LoadPresentationData(); // data/presentation.json

// The layers the knocks tell apart.
inline constexpr int kPropsLayer = 10, kTerrainLayer = 11;

void BuildFarmPresentation(engine::World& world, GameManager& gm, const PresentationData& data);

} // namespace farm
