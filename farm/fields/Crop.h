#pragma once
// Marks a crop plant; the field finds its plants by it.
#include "platform/engine/Engine.h"

namespace farm {

class Crop final : public engine::Component {};

} // namespace farm
