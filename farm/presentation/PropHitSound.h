#pragma once
// Marks a prop whose sound a knocking vehicle plays (TraumaInducer).
#include "platform/engine/Engine.h"

namespace farm {

class PropHitSound final : public engine::Component {};

} // namespace farm
