#pragma once
#include "platform/engine/World.h"

namespace scenes {

// Registers every scene of the program with its build index and name.
void RegisterAllScenes(engine::World& world);

} // namespace scenes
