/*
 * Turns the vehicle's collisions into either a prop's sound or camera shake. The layer of the
 * object hit picks the branch, and StressAt sets how much each target in range receives.
 */
#include "farm/presentation/TraumaInducer.h"

#include <algorithm>
#include <cmath>

#include "farm/gameplay/Keys.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace farm {

float TraumaInducer::StressAt(float d) const {
    // Written with negations so that a NaN range or distance also gives no stress.
    if (!(Range > 0) || !(d <= Range)) return 0;
    const float c = std::clamp(d / Range, 0.f, 1.f);
    // Falls off with the square of the distance: at half the default range, 0.6 * (1 - 0.25) =
    // 0.45.
    return MaximumStress * (1 - c * c);
}

void TraumaInducer::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    engine::World& world = gameObject()->world();
    const int props = world.NameToLayer("Props"), terrain = world.NameToLayer("Terrain");
    if (props >= 0 && other->layer == props) {
        // Like every sound effect, only while sounds are on.
        if (!keys::SoundEffectsOn()) return;
        if (auto* sound = other->GetComponentInParent<engine::AudioSource>()) {
            auto* vehicle = GetComponentInParent<engine::VehicleController>();
            // Reversing counts like driving forward at that speed, and no vehicle counts as
            // standing still.
            const float speed = vehicle ? std::fabs(vehicle->speed) : 0.f;
            sound->priority = speed < 5 ? 126 : 0;
            sound->Play();
        }
        // Leaves even when the prop has no sound, so props do not shake the cameras.
        return;
    }
    if (terrain >= 0 && other->layer == terrain) return;
    if (collision.relativeVelocity.magnitude() < HardKnockSpeed) return;
    for (auto& target : targets) {
        if (!target) continue;
        const float d = engine::Vector3::Distance(transform()->position(), target->transform()->position());
        const float stress = StressAt(d);
        if (stress > 0) target->AddStress(stress);
    }
}

void TraumaInducer::PlayParticles() {
    for (auto* particles : GetComponentsInChildren<engine::ParticleSystem>()) particles->Play();
}

} // namespace farm
