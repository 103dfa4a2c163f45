#pragma once
// The kit's cars as templates: the player's drivable cars (their materials and glow from the whole-
// run records, so garage colours show in the race) and the computer racers' cars.
#include "platform/engine/World.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/RacingData.h"

namespace racing {

// The neon glow's particles; its colour comes from the records.
struct GlowLook {
    float emissionRate = 60, lifetime = 0.7f, speed = 0.25f, size = 1.8f, radius = 1.2f, height = 0.08f;
    int maxParticles = 120;
};

// A particle glow under a car, as a child "Neon Glow" of `car`.
engine::ParticleSystem* AddGlow(engine::World& world, engine::Transform* car, const GlowLook& look, engine::Color start);

// Registers "Racing Car i" and "Opponent Car i" with `world`.
void RegisterRacingCarTemplates(engine::World& world, const RacingData& data, const GlowLook& glow);

} // namespace racing
