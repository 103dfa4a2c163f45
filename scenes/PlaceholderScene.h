#pragma once
#include "platform/engine/World.h"

namespace scenes {

// A small scene that shows the engine runs: a ground, a turning marker.
void BuildPlaceholderScene(engine::World& world);

} // namespace scenes
