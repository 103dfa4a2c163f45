#pragma once
#include "platform/engine/Engine.h"

namespace farm {

// The menu scene (build index 0) from data/menu.json.
void BuildMenuScene(engine::World& world);

} // namespace farm
