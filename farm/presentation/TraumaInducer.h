#pragma once
// On its vehicle: a knock against a prop plays the prop's sound (urgent when driving slowly), a
// knock against anything but a prop or the ground shakes the cameras in range, less the farther.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/CameraShake.h"

namespace farm {

class TraumaInducer final : public engine::Component {
public:
    std::vector<engine::Ref<engine::CameraShake>> targets;
    float Delay = 1;           // not used
    float MaximumStress = 0.6f;
    float Range = 45;
    // Knocks softer than this (m/s between the two sides) shake nothing: driving along a fence
    // is not a crash.
    float HardKnockSpeed = 0;

    void OnCollisionEnter(const engine::Collision& collision) override;
    // Plays every particle system on and below its object.
    void PlayParticles();
    // The stress a target at distance d receives.
    float StressAt(float d) const;
};

} // namespace farm
