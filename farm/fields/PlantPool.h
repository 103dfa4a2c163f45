#pragma once
// What a farm worker asks of the scene's pooling object (PoolingItems derives from it): a place to
// leave the plants it puts in the ground, so they stay where they were put.
#include "platform/engine/Engine.h"

namespace farm {

class PlantPool : public engine::Component {};

} // namespace farm
