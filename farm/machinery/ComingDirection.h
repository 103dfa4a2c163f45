#pragma once
// One of the two side triggers at the crop selling point: tells from which side the harvester came.
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"

namespace engine {
class Collider;
}

namespace farm {

class ComingDirection final : public engine::Component {
public:
    static inline bool RightSide = false;
    static inline bool LeftSide = false;
    static void ResetStatics() { RightSide = LeftSide = false; }
    static inline const bool registered_ = engine::ProcessState::Register("ComingDirection", &ComingDirection::ResetStatics);

    void OnTriggerEnter(engine::Collider* other) override;
};

} // namespace farm
