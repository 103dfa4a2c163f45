#pragma once
// What a field asks of the distance culling of its farm workers (DisableIt): to stop once the
// field's status has hidden them.
#include "platform/engine/Engine.h"

namespace farm {

class FarmersCulling : public engine::Component {};

} // namespace farm
