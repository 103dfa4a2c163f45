/*
 * Ages, moves, retires and emits particles in one CPU step per frame. LateUpdate passes the scaled
 * frame time to Simulate, which first advances and prunes the live particles, then turns elapsed
 * time into new ones through Emit and Spawn. Play and Stop steer emission through playing_,
 * playTime_ and emitDebt_, the fraction of a particle carried between steps. Particles are held in
 * world space, so moving the object does not drag them along.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

void ParticleSystem::OnEnable() {
    Registry<ParticleSystem>::Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Registry<ParticleSystem>::Remove(this);
    Stop(true);
}

void ParticleSystem::Play() {
    if (!playing_ || !isEmitting()) {
        playTime_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    emitDebt_ = 0;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    if (!seeded_) {
        static std::uint64_t created = 0;
        // Seeding waits for the first particle, so randomSeed counts only if set before then. With
        // 0, the counter gives systems different seeds in order of first spawn.
        rng_.Seed(randomSeed ? randomSeed : 0x9e3779b97f4a7c15ull + ++created);
        seeded_ = true;
    }
    RandomSource& rnd = rng_;
    auto jitter = [&](float v) {
        float r = Mathf::Clamp01(randomness);
        return r > 0.f ? v * (1.f + rnd.Range(-r, r)) : v;
    };
    Vector3 dir;
    if (shape == ParticleShape::Sphere) {
        // Uniform on the sphere.
        float z = rnd.Range(-1.f, 1.f), a = rnd.Range(0.f, 2.f * Mathf::PI), s = std::sqrt(std::max(0.f, 1.f - z * z));
        dir = {s * std::cos(a), z, s * std::sin(a)};
    } else {
        float half = Mathf::Clamp(shapeAngle, 0.f, 180.f) * Mathf::Deg2Rad;
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cap instead
        // of crowding them at the axis. At 25 degrees it runs from about 0.906 to 1.
        float cosT = rnd.Range(std::cos(half), 1.f), sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
        float a = rnd.Range(0.f, 2.f * Mathf::PI);
        dir = {sinT * std::cos(a), cosT, sinT * std::sin(a)};
    }
    Transform* t = transform();
    Quaternion rot = t->rotation();
    Vector3 worldDir = rot * dir;
    Particle p;
    p.position = t->position() + worldDir * std::max(0.f, shapeRadius);
    p.velocity = worldDir * jitter(startSpeed);
    p.lifetime = std::max(1e-3f, jitter(startLifetime));
    p.size = std::max(0.f, jitter(startSize));
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.f) return;
    const Vector3 g = Vector3{0, -9.81f, 0} * gravityModifier;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Tested after the movement above, so live particles play out after Stop.
    if (!playing_) return;

    // Emit for the part of this step that lies inside the emission window.
    float window = dt;
    if (!looping) window = std::clamp(duration - playTime_, 0.f, dt);
    playTime_ += dt;
    if (looping && duration > 0.f) playTime_ = std::fmod(playTime_, duration);
    if (window > 0.f) emitDebt_ += std::max(0.f, emissionRate) * window; // an infinite rate times 0 is NaN
    // Whole particles due, counted in float: a huge or infinite rate must not overflow an int. Those
    // past maxParticles would be dropped by Spawn, so at most the free room is emitted.
    float whole = std::floor(emitDebt_);
    // The fraction is kept: at 10 per second and steps of 0.016 s the debt grows by 0.16, so the
    // seventh step reaches 1.12, emits one and keeps 0.12.
    emitDebt_ = std::isfinite(whole) ? emitDebt_ - whole : 0.f;
    int room = std::max(0, std::max(0, maxParticles) - particleCount());
    Emit(whole < static_cast<float>(room) ? static_cast<int>(whole) : room);
    // A one-shot counts as playing until its last particle has died.
    if (!looping && playTime_ >= duration && particles_.empty()) playing_ = false;
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

} // namespace engine
