/*
 * Steps a small world through exact 1/8 s frames and checks how many particles live, where they go
 * and when emission ends. The fixture tests get a system from Make, change its public fields,
 * advance the world and then read particleCount or particles(). At a rate of 8 a frame adds one
 * particle, and a lifetime of 1 s spans eight frames, so the expected counts can be worked out by
 * hand. A separate test compares random sequences in worlds of its own.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/render/ParticleSystem.h"

using namespace engine;

namespace {

// Frames of 1/8 s are exact in binary, so counts are exact too.
constexpr float kDt = 0.125f;

class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem* Make(float rate, float lifetime) {
        GameObject* go = world.CreateGameObject("Smoke");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->emissionRate = rate;
        ps->startLifetime = lifetime;
        return ps;
    }
    World world;
};

TEST_F(ParticleTest, EmissionRateAndLifetimeSetTheCount) {
    ParticleSystem* ps = Make(8.f, 1.f); // one particle a frame, each living eight frames
    ASSERT_TRUE(ps->isPlaying());
    struct Step {
        int frames, count;
    } steps[] = {{1, 1}, {3, 4}, {4, 8}, {8, 8}, {40, 8}};
    // The steps add up on one running system, so the checks fall after 1, 4, 8, 16 and 56 frames.
    // From frame 8 on, one particle dies for each one born and the count stays at 8.
    for (auto s : steps) {
        world.StepFrames(s.frames, kDt);
        EXPECT_EQ(ps->particleCount(), s.count) << "after " << s.frames << " more frames";
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsParticlesDie) {
    ParticleSystem* ps = Make(8.f, 1.f);
    world.StepFrames(10, kDt);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    // After ten frames the eight living particles have ages spread one frame apart, so four frames
    // without emission remove the four oldest and four more remove the rest.
    world.StepFrames(4, kDt);
    EXPECT_EQ(ps->particleCount(), 4);
    world.StepFrames(4, kDt);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    world.StepFrames(2, kDt);
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, OneShotSystemEmitsForItsDurationThenStops) {
    ParticleSystem* ps = Make(8.f, 0.5f);
    ps->looping = false;
    ps->duration = 1.f;
    int emitted = 0, last = 0;
    // Stepping one frame at a time lets the loop catch the newborns of that frame. Emission lasts
    // 1 s, or eight frames, and a particle lives four, so 16 frames leave time for the last one to
    // die.
    for (int i = 0; i < 16; ++i) {
        world.Step(kDt);
        // Newborn particles have age 0 only in the frame they appear.
        for (const auto& p : ps->particles()) emitted += p.age == 0.f ? 1 : 0;
        last = ps->particleCount();
    }
    EXPECT_EQ(emitted, 8);
    EXPECT_EQ(last, 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, CapsPausesAndManualEmission) {
    // Without the cap, 80 a second would give 80 particles in these eight frames, and the 10 s
    // lifetime keeps deaths out of the count.
    ParticleSystem* ps = Make(80.f, 10.f);
    ps->maxParticles = 25;
    world.StepFrames(8, kDt);
    EXPECT_EQ(ps->particleCount(), 25);

    ps->Stop(true);
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 3); // bursts work while stopped

    ps->Play();
    world.time.timeScale = 0.f; // the game's pause freezes effects
    world.StepFrames(8, kDt);
    EXPECT_EQ(ps->particleCount(), 3);
    // Normal time returns before Pause, so the second freeze can come from Pause alone.
    world.time.timeScale = 1.f;
    ps->Pause();
    world.StepFrames(8, kDt);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleTest, HugeOrInfiniteRateFillsToTheCap) {
    for (float rate : {1e12f, std::numeric_limits<float>::infinity()}) {
        ParticleSystem* ps = Make(rate, 10.f);
        ps->maxParticles = 25;
        world.StepFrames(2, kDt);
        EXPECT_EQ(ps->particleCount(), 25) << "rate " << rate;

        // Back at an ordinary rate, emission keeps its usual count.
        ps->emissionRate = 8.f;
        // The 25 long-lived particles must be cleared first. Then three frames must give exactly
        // three, which fails if the huge rate left a backlog of unborn particles behind.
        ps->Stop(true);
        ps->Play();
        world.StepFrames(3, kDt);
        EXPECT_EQ(ps->particleCount(), 3) << "after rate " << rate;
    }
}

TEST_F(ParticleTest, ParticlesMoveFromTheEmitterUnderGravity) {
    // A rate of 0 leaves the one particle from Emit as the sole subject, and its 5 s lifetime
    // outlasts the 1 s fall.
    ParticleSystem* ps = Make(0.f, 5.f);
    ps->transform()->SetPosition({10, 2, 0});
    ps->startSpeed = 0.f;
    ps->shapeRadius = 0.f;
    ps->gravityModifier = 1.f;
    ps->Emit(1);
    world.StepFrames(8, kDt);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // The exact fall is 4.9 m. Eight steps give about 4.3 or 5.5 m, depending on whether position
    // or velocity is updated first, so a bound of 4 m holds for both.
    EXPECT_LT(p.position.y, 2.f - 4.f);
    EXPECT_NEAR(p.position.x, 10.f, 1e-3f);
}

TEST_F(ParticleTest, ConeEmitsAlongTheObjectsUpAxis) {
    ParticleSystem* ps = Make(0.f, 5.f);
    ps->transform()->SetEulerAngles({90, 0, 0}); // up axis now points along +z
    ps->shapeAngle = 10.f;
    ps->shapeRadius = 0.f;
    ps->Emit(50);
    // The half degree beyond the 10 degree cone absorbs rounding for directions on its very edge.
    for (const auto& p : ps->particles()) EXPECT_GT(p.velocity.normalized().z, std::cos(10.5f * Mathf::Deg2Rad));
}

TEST_F(ParticleTest, HidingTheObjectClearsAndShowingReplays) {
    ParticleSystem* ps = Make(8.f, 1.f);
    world.StepFrames(4, kDt);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // Changed while the system already exists, so the flag must be read again at the next
    // activation, not just at the first.
    ps->playOnAwake = false;
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
}

} // namespace

namespace {

TEST(ParticleRandomTest, EffectsLeaveTheGamesRandomSequenceAlone) {
    World world;
    world.services.random.Seed(99);
    // A twin generator with the same seed. If Emit or the stepping drew even one number from the
    // world's generator, the two sequences would part.
    RandomSource same(99);
    auto* ps = world.CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
    ps->randomness = 1.f;
    ps->Emit(100);
    world.StepFrames(10, 0.1f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(world.services.random.Range(0, 1000000), same.Range(0, 1000000));
    // A fixed seed repeats the same spray.
    auto spray = [](std::uint64_t seed) {
        World w;
        auto* p = w.CreateGameObject("Spray")->AddComponent<ParticleSystem>();
        p->randomSeed = seed;
        p->Emit(3);
        return p->particles()[2].velocity;
    };
    EXPECT_EQ(spray(5), spray(5));
    EXPECT_NE(spray(5), spray(6));
}

} // namespace
