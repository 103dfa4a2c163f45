#pragma once
// Particles simulated on the CPU in LateUpdate on scaled time (so counts are the same with or
// without a window) and drawn as soft camera-facing quads. Emission: `emissionRate` per second from
// a cone (or sphere) at the object, each particle living `startLifetime` seconds.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Services.h"
#include "platform/engine/Registry.h"

namespace engine {

enum class ParticleShape { Cone, Sphere };

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color = Color::white();
};

class ParticleSystem final : public Component, public Registered<ParticleSystem> {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.f;            // seconds of emission per cycle
    float emissionRate = 10.f;       // particles per second
    int maxParticles = 1000;
    float startLifetime = 5.f;
    float startSpeed = 5.f;
    float startSize = 1.f;
    Color startColor = Color::white();
    Color endColor = {1, 1, 1, 0};   // colour at the end of a particle's life
    float endSizeMultiplier = 1.f;   // size at the end of life, relative to the start
    float randomness = 0.f;          // 0..1: spread of lifetime, speed and size
    float gravityModifier = 0.f;     // times 9.81 m/s^2 downwards
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.f;         // cone half-angle, degrees, around the object's up axis
    float shapeRadius = 0.1f;
    bool additive = false;           // glow (fire, sparks) instead of alpha blending
    // Effects draw their own random numbers, so they never shift the game's seeded sequence.
    std::uint64_t randomSeed = 0;    // 0: one of its own, by creation order

    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Pause() { paused_ = true; }
    void Clear() { particles_.clear(); }
    void Emit(int count);
    // Advances the simulation by `dt` seconds (LateUpdate does this every frame).
    void Simulate(float dt);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return isPlaying() && (looping || playTime_ < duration); }
    bool isPaused() const { return paused_; }
    // Playing or still showing particles.
    bool IsAlive() const { return isPlaying() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { Registry<ParticleSystem>::Remove(this); }
    void LateUpdate() override;

private:
    void Spawn();
    std::vector<Particle> particles_;
    RandomSource rng_{1};
    bool seeded_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float playTime_ = 0;
    float emitDebt_ = 0;
};

} // namespace engine
