#include "scenes/SceneRegistry.h"

#include "scenes/PlaceholderScene.h"

namespace scenes {

void RegisterAllScenes(engine::World& world) {
    world.RegisterScene(0, "Placeholder", BuildPlaceholderScene);
}

} // namespace scenes
