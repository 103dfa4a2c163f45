#pragma once
// The scene's pooling object: where the farm workers leave what they plant.
#include "farm/fields/PlantPool.h"

namespace farm {

class PoolingItems final : public PlantPool {};

} // namespace farm
