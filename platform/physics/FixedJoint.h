#pragma once
#include "platform/physics/Joint.h"

namespace engine {

// Holds two bodies in their relative placement; a towed machine follows its tractor this way.
class FixedJoint : public Joint {
protected:
    Kind kind() const override { return Kind::Fixed; }
};

} // namespace engine
