#pragma once
// Inverse kinematics for a figure's limbs: a two-bone chain (shoulder-elbow-hand, hip-knee-foot)
// reaching for a point, bending toward a hint, and a head turning to look at a point.
#include "platform/engine/Math.h"

namespace engine {

class Transform;

struct IKChain {
    Transform* upper = nullptr; // rotates at the shoulder or hip
    Transform* lower = nullptr; // rotates at the elbow or knee
    Transform* end = nullptr;   // the hand or foot
};

// Turns `upper` and `lower` so `end` comes to `target` (moved `weight` of the way from where it is).
// The chain bends in the plane through `hint` (elbows out, knees up); out of reach it points straight
// at the target. Returns false (nothing moved) when a bone is missing or has no length.
bool SolveTwoBone(const IKChain& chain, Vector3 target, Vector3 hint, float weight);

// Turns `head` so its forward points `weight` of the way toward `point`, by at most `maxAngle` degrees
// from where the pose left it.
void LookAt(Transform* head, Vector3 point, float weight, float maxAngle = 80.f);

} // namespace engine
