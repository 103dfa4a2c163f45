#include "scenes/SceneRegistry.h"

#include "scenes/FarmScene.h"
#include "scenes/PlaceholderScene.h"

namespace scenes {

void RegisterAllScenes(engine::World& world) {
    farm::RegisterFarmScenes(world); // 0 the menu, 1 the farm
    world.RegisterScene(99, "Placeholder", BuildPlaceholderScene);
}

} // namespace scenes
