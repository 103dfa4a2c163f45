#pragma once
#include "platform/physics/Joint.h"

namespace engine {

struct JointLimits {
    float min = 0; // degrees
    float max = 0;
};

// Lets the bodies turn about one axis through `anchor` (both in this object's local space).
class HingeJoint : public Joint {
public:
    Vector3 anchor;
    Vector3 axis = Vector3::right();
    bool useLimits = false;
    JointLimits limits;

    // Current angle about the axis in degrees, 0 where the joint connected.
    float angle() const;

protected:
    Kind kind() const override { return Kind::Hinge; }
};

} // namespace engine
