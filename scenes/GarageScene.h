#pragma once
#include "platform/engine/World.h"

namespace racing {

// The racing kit's garage "Garage": the showroom with every car on display, its menus and windows,
// from data/racing/records.json and data/racing/garage.json.
void BuildGarageScene(engine::World& world);

} // namespace racing
