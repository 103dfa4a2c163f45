#include "farm/machinery/ComingDirection.h"

#include "platform/physics/Collider.h"

namespace farm {

void ComingDirection::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("HarviCenter")) return;
    RightSide = gameObject()->name == "RightSide";
    LeftSide = !RightSide;
}

} // namespace farm
