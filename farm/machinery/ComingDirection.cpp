/*
 * Entering a trigger sets both shared flags from its object's name: RightSide means right, any
 * other name left.
 */
#include "farm/machinery/ComingDirection.h"

#include "farm/gameplay/Tags.h"
#include "platform/physics/Collider.h"

namespace farm {

void ComingDirection::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag(tags::HarvesterCenter)) return;
    RightSide = gameObject()->name == "RightSide";
    LeftSide = !RightSide;
}

} // namespace farm
