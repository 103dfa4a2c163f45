#include "scenes/SceneRegistry.h"

#include "scenes/FarmScene.h"
#include "scenes/PlaceholderScene.h"
#include "scenes/RacingScenes.h"

namespace scenes {

void RegisterAllScenes(engine::World& world) {
    farm::RegisterFarmScenes(world); // 0 the menu, 1 the farm
    world.RegisterScene(99, "Placeholder", BuildPlaceholderScene);
    racing::RegisterRacingScenes(world); // "Garage" and its races
}

} // namespace scenes
