/*
 * Runs a single particle effect through its life: emission, bursts, looping, stopping, and what
 * happens when its object is deactivated or the component destroyed. Tests change the effect's
 * fields while it is stopped, start it with Play or Emit, and step frames of 1/60 s. Expected
 * counts and positions follow from rate, lifetime and elapsed time. Where rounding could move an
 * emission across a frame, a check allows one particle either way or steps slightly past the
 * moment.
 */
#include <gtest/gtest.h>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class Particles : public WorldTest {
protected:
    SceneObject* object = nullptr;
    ParticleSystem* effect = nullptr;

    // Stops the automatic start so that each test begins empty. A 100 s lifetime outlasts the
    // tests that keep it, so their particle count equals the number emitted. A 10 s duration
    // likewise keeps a run from looping unless a test shortens it. At 12 a second, a particle
    // appears about every five frames.
    void SetUp() override
    {
        object = Make("Sparkle");
        effect = object->AddComponent<ParticleSystem>(); // plays on awake
        effect->Stop(true);
        effect->rateOverTime = 12.0f;
        effect->startLifetime = 100.0f;
        effect->duration = 10.0f;
    }
};

TEST_F(Particles, EmitsItsRateOverTimeScaledBySimulationSpeed)
{
    effect->Play();
    Step(60);
    EXPECT_NEAR(effect->ParticleCount(), 12, 1);
    effect->Stop(true);
    // Half speed slows the effect's own clock: 60 frames are 1 s of world time but 0.5 s of effect
    // time, hence 6 particles. That clock also starts again from 0 after the clearing stop.
    effect->simulationSpeed = 0.5f;
    effect->Play();
    Step(60);
    EXPECT_NEAR(effect->ParticleCount(), 6, 1);
    EXPECT_NEAR(effect->Time(), 0.5f, 1e-3f);
}

TEST_F(Particles, NonLoopingRunEndsAfterDurationAndItsLastParticle)
{
    effect->looping = false;
    effect->duration = 1.0f;
    effect->startLifetime = 0.5f;
    effect->Play();
    Step(30);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_TRUE(effect->IsEmitting());
    // 66 frames in all. Particles born shortly before 1.0 s live until nearly 1.5 s, so the effect
    // still counts as playing although it no longer emits.
    Step(36); // 1.1 s: emission is over, the last particles still fly
    EXPECT_FALSE(effect->IsEmitting());
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_GT(effect->ParticleCount(), 0);
    Step(30); // 1.6 s
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->ParticleCount(), 0);
    // The clock halts at the duration instead of running on to 1.6 s.
    EXPECT_FLOAT_EQ(effect->Time(), 1.0f);
}

TEST_F(Particles, LoopingRunStartsOverWithItsBursts)
{
    effect->rateOverTime = 0.0f;
    effect->duration = 0.5f;
    // Each burst is a time within the run and a count. With the rate at 0, only bursts add
    // particles, which makes the count exact.
    effect->bursts = {{0.0f, 3}, {0.25f, 2}};
    effect->Play();
    EXPECT_EQ(effect->ParticleCount(), 3); // the time-0 burst shows at once
    // Runs begin at 0, 0.5 and 1.0 s. The 61st frame carries the clock clear of 1.0 s, so the
    // third opening burst is counted however the sum rounds.
    Step(61); // two runs of 3 + 2, and the third run's opening burst
    EXPECT_EQ(effect->ParticleCount(), 3 + 2 + 3 + 2 + 3);
    EXPECT_TRUE(effect->IsPlaying());
}

TEST_F(Particles, StopEndsEmissionAndLetsParticlesLiveOut)
{
    effect->startLifetime = 0.5f;
    effect->Play();
    Step(20);
    const int flying = effect->ParticleCount();
    ASSERT_GT(flying, 0);
    // A plain Stop ends playing at once but keeps the particles, so IsAlive is what tells whether
    // any remain. This differs from a run that ends by itself, which counts as playing until its
    // last particle is gone.
    effect->Stop();
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_TRUE(effect->IsAlive());
    Step(10);
    EXPECT_LE(effect->ParticleCount(), flying);
    // 40 frames since the stop, about 0.67 s, which outlasts the 0.5 s lifetime of even the newest
    // particle.
    Step(30);
    EXPECT_FALSE(effect->IsAlive());

    effect->Play();
    Step(20);
    effect->Stop(true);
    EXPECT_EQ(effect->ParticleCount(), 0);
}

TEST_F(Particles, PlayWhilePlayingDoesNotRestart)
{
    effect->Play();
    Step(30);
    effect->Play();
    // A restart would have put the clock back to 0.
    EXPECT_NEAR(effect->Time(), 0.5f, 1e-3f);
}

TEST_F(Particles, StartValuesReachEachParticle)
{
    effect->startRotation = {0, 1.25f, 0};
    effect->startSize = 0.3f;
    effect->startSpeed = 2.0f;
    effect->shapeAngle = 0.0f;
    object->GetTransform().SetPosition({0, 5, 0});
    // Emit works on an effect that isn't playing, and its particles still move in the frames
    // below. At speed 2 for 0.5 s they climb 1, from y = 5 to 6.
    effect->Emit(4);
    ASSERT_EQ(effect->ParticleCount(), 4);
    for (const Particle& p : effect->Particles()) {
        EXPECT_EQ(p.rotation, Vec3(0, 1.25f, 0));
        EXPECT_FLOAT_EQ(p.size, 0.3f);
        EXPECT_TRUE(Near(p.velocity, {0, 2, 0})); // straight up the object's up axis
    }
    Step(30);
    EXPECT_NEAR(effect->Particles()[0].position.y, 6.0f, 1e-3f);
}

// Over its life a particle fades to the end colour and grows (or shrinks) to
// the end size; it starts within the shape's radius, no faster than its speed.
TEST_F(Particles, ColourAndSizeFollowTheLifeAndStartsSpreadOverTheShape)
{
    effect->startLifetime = 1.0f;
    effect->startSize = 0.2f;
    // endSize is a factor on startSize, not a size of its own. Half way through life the factor is
    // half way from 1 to 3, so the size is 0.2 * 2 = 0.4.
    effect->endSize = 3.0f;
    effect->startColor = {1, 0.8f, 0.2f, 1};
    effect->colorOverLifetime = true;
    effect->endColor = {1, 0.8f, 0.2f, 0};
    effect->shapeRadius = 0.5f;
    // The variation only slows particles: 0.5 lets the speed fall to half of 2, giving the range 1
    // to 2 checked below.
    effect->speedVariation = 0.5f;
    effect->startSpeed = 2.0f;
    object->GetTransform().SetPosition({0, 5, 0});
    effect->Emit(20);
    for (const Particle& p : effect->Particles()) {
        // Checked before any frame, while particles are still at their starting points. They lie
        // level with the object, inside a circle of the shape's radius.
        const Vec3 d = p.position - Vec3{0, 5, 0};
        EXPECT_NEAR(d.y, 0.0f, 1e-5f);
        EXPECT_LE(d.Length(), 0.5f + 1e-5f);
        EXPECT_GE(p.velocity.Length(), 1.0f - 1e-4f);
        EXPECT_LE(p.velocity.Length(), 2.0f + 1e-4f);
    }
    Step(30); // half its life
    for (const Particle& p : effect->Particles()) {
        EXPECT_NEAR(p.size, 0.2f * 2.0f, 1e-3f);
        EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
        EXPECT_FLOAT_EQ(p.color.g, 0.8f);
    }
}

// Deactivating the object drops the particles as well as the playing state. Coming back is a fresh
// start from time 0, not a resume, and it happens only while playOnAwake is set.
TEST_F(Particles, ComesBackPlayingWhenItsObjectIsActivatedAgain)
{
    effect->Play();
    Step(30);
    object->SetActive(false);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->ParticleCount(), 0);
    object->SetActive(true);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->Time(), 0.0f);

    effect->playOnAwake = false;
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(Particles, DestroyingTheComponentStopsIt)
{
    effect->Play();
    Step(10);
    // The Ref turns null once the component is destroyed, which a raw pointer can't do, so the
    // checks below go through the handle and leave effect alone.
    Ref<ParticleSystem> handle = effect;
    Ref<SceneObject> owner = object;
    world.Destroy(effect, 0.1f); // as a pulse destroys its burst
    // The delay of 0.1 s is six frames: after three the effect still plays, and after nine it is
    // gone.
    Step(3);
    EXPECT_TRUE(handle->IsPlaying());
    Step(6);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_NE(owner.Get(), nullptr); // the object itself stays
}

// The same seed must give the same first number with or without an effect running in between. A
// single draw by the effect from the shared generator would shift the sequence and change gameplay
// results.
TEST_F(Particles, LeavesTheGameplayRandomNumbersAlone)
{
    Random::InitState(42);
    const float expected = Random::Value();
    Random::InitState(42);
    effect->Play();
    effect->Emit(50);
    Step(30);
    EXPECT_EQ(Random::Value(), expected);
}

} // namespace
