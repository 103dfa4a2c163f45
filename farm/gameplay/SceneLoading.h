#pragma once
// The scene-loading routine of the farm's and the menu's home and play buttons.
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Ui.h"

namespace farm {

// Loads scene `sceneIndex` of `world`, moving `slider` (when there is one) with the load's progress
// every frame until it is done.
engine::Routine LoadSceneShowingProgress(engine::World& world, int sceneIndex, engine::Ref<engine::Slider> slider);

} // namespace farm
