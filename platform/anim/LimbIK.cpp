/*
 * Bends a two-bone limb so its tip meets a point, and turns a head toward one. The limb solver
 * measures the bones from the current pose, places the middle joint by triangle geometry, then
 * rotates the upper bone before the lower. Neither function keeps state, so each call builds on
 * the pose it finds.
 */
#include "platform/anim/LimbIK.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace engine {

bool SolveTwoBone(const IKChain& c, Vector3 target, Vector3 hint, float weight) {
    if (!c.upper || !c.lower || !c.end || !std::isfinite(weight) || weight <= 0.f) return false;
    weight = std::min(weight, 1.f);
    const Vector3 a = c.upper->position(), b = c.lower->position(), e = c.end->position();
    const float l1 = (b - a).magnitude(), l2 = (e - b).magnitude();
    if (l1 < 1e-5f || l2 < 1e-5f) return false;
    const Vector3 goal = Vector3::LerpUnclamped(e, target, weight);
    Vector3 toGoal = goal - a;
    float d = toGoal.magnitude();
    if (d < 1e-5f) return false;
    const Vector3 dir = toGoal * (1.f / d);
    // A triangle with sides l1, l2 and d must exist: bones of 0.3 and 0.25 hold d within 0.0501 to
    // 0.5499.
    d = std::clamp(d, std::fabs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);

    // The side the middle joint goes: toward the hint, else where it already is.
    Vector3 bend = Vector3::ProjectOnPlane(hint - a, dir);
    if (bend.sqrMagnitude() < 1e-8f) bend = Vector3::ProjectOnPlane(b - a, dir);
    if (bend.sqrMagnitude() < 1e-8f) bend = Vector3::ProjectOnPlane(Vector3::up(), dir);
    if (bend.sqrMagnitude() < 1e-8f) bend = Vector3::ProjectOnPlane(Vector3::forward(), dir);
    bend = bend.normalized();

    // Law of cosines at the upper joint: l1 = l2 = d = 1 gives cosA 0.5, so the joint sits 0.5
    // along dir and 0.87 along bend.
    const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.f, 1.f);
    const float sinA = std::sqrt(std::max(0.f, 1 - cosA * cosA));
    const Vector3 joint = a + dir * (cosA * l1) + bend * (sinA * l1);

    c.upper->SetRotation(Quaternion::FromToRotation(b - a, joint - a) * c.upper->rotation());
    // The upper turn has moved these joints, so the lower turn needs fresh positions.
    const Vector3 newB = c.lower->position(), newE = c.end->position();
    const Vector3 reach = a + dir * d;
    c.lower->SetRotation(Quaternion::FromToRotation(newE - newB, reach - newB) * c.lower->rotation());
    return true;
}

void LookAt(Transform* head, Vector3 point, float weight, float maxAngle) {
    if (!head || !std::isfinite(weight) || weight <= 0.f) return;
    const Vector3 to = point - head->position();
    if (to.sqrMagnitude() < 1e-8f) return;
    const Quaternion now = head->rotation();
    const Quaternion turn = Quaternion::FromToRotation(head->forward(), to.normalized());
    // The cap comes before the blend: a point 120 degrees away with a cap of 80 and weight 0.5
    // turns the head 40.
    const Quaternion full = Quaternion::RotateTowards(now, turn * now, std::max(0.f, maxAngle));
    head->SetRotation(Quaternion::Slerp(now, full, std::min(weight, 1.f)));
}

} // namespace engine
