/*
 * Emits, moves and retires the particles of one effect in a single vector that drawing reads. Play
 * seeds the generator, reserves the buffer and fires the time-zero bursts; each frame OnFrame
 * hands scaled time to Simulate, which ages and removes existing particles, then walks the run's
 * clock forward and spawns what has come due. Play, Emit and Simulate all create particles through
 * Spawn, which stops at `maxParticles`. `playing`, `emitting`, `runTime` and `emitCarry` hold the
 * state of the run.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RoomBank.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(ParticleBurst, void)
{
    t.Field<&ParticleBurst::time>("time");
    t.Field<&ParticleBurst::count>("count");
}

ENGINE_DEFINE_TYPE(ParticleSystem, Component)
{
    t.Field<&ParticleSystem::duration>("duration");
    t.Field<&ParticleSystem::looping>("looping");
    t.Field<&ParticleSystem::playOnAwake>("playOnAwake");
    t.Field<&ParticleSystem::simulationSpeed>("simulationSpeed");
    t.Field<&ParticleSystem::rateOverTime>("rateOverTime");
    t.Field<&ParticleSystem::bursts>("bursts");
    t.Field<&ParticleSystem::startLifetime>("startLifetime");
    t.Field<&ParticleSystem::startSpeed>("startSpeed");
    t.Field<&ParticleSystem::startSize>("startSize");
    t.Field<&ParticleSystem::startRotation>("startRotation");
    t.Field<&ParticleSystem::startColor>("startColor");
    t.Field<&ParticleSystem::colorOverLifetime>("colorOverLifetime");
    t.Field<&ParticleSystem::endColor>("endColor");
    t.Field<&ParticleSystem::endSize>("endSize");
    t.Field<&ParticleSystem::shapeRadius>("shapeRadius");
    t.Field<&ParticleSystem::speedVariation>("speedVariation");
    t.Field<&ParticleSystem::gravityModifier>("gravityModifier");
    t.Field<&ParticleSystem::shapeAngle>("shapeAngle");
    t.Field<&ParticleSystem::maxParticles>("maxParticles");
    t.Field<&ParticleSystem::randomSeed>("randomSeed");
}

namespace {
// The particle lists of effects that went, for the effects made next (an
// effect in a template copied in play). Per thread; once the thread's bank
// is gone (effects of a world in a static, freed at exit), lists go back to
// the allocator.
struct ParticleRoom {
    RoomBank<Particle> bank{64};
    ParticleRoom() = default;
    ParticleRoom(const ParticleRoom&) = delete;
    ~ParticleRoom();
};
// A plain bool has no destructor, so it can still be read after the room itself is destroyed at
// thread exit.
thread_local bool particleRoomGone = false;
ParticleRoom::~ParticleRoom() { particleRoomGone = true; }
RoomBank<Particle>* ParticleBank()
{
    if (particleRoomGone)
        return nullptr;
    thread_local ParticleRoom room;
    return &room.bank;
}
} // namespace

ParticleSystem::~ParticleSystem()
{
    // An effect without storage has nothing to hand on. With no bank left, the vector frees its
    // own memory.
    if (particles.capacity() != 0)
        if (RoomBank<Particle>* bank = ParticleBank())
            bank->Give(particles);
}

void ParticleSystem::Reserve()
{
    // Seeding happens once, so a later Play continues the random sequence; Rewind clears the flag
    // when the seed is fixed. With seed 0 the multiplication spreads neighbouring instance ids
    // over 64 bits.
    if (!seeded) {
        random.Seed(randomSeed != 0 ? static_cast<uint64_t>(randomSeed) : InstanceId() * 0x9E3779B97F4A7C15ULL);
        seeded = true;
    }
    ReserveRoom();
}

void ParticleSystem::ReserveRoom()
{
    // A negative `maxParticles` counts as 0. Lowering the limit later does not shrink the buffer.
    const size_t room = static_cast<size_t>(std::max(0, maxParticles));
    if (particles.capacity() < room) {
        if (RoomBank<Particle>* bank = ParticleBank())
            bank->Grow(particles, room);
        else
            particles.reserve(room);
    }
}

void ParticleSystem::Play()
{
    // `playing` stays true while the last particles of a finished run die out, so Play does
    // nothing then; call Stop first to restart at once.
    if (playing)
        return;
    Reserve();
    playing = true;
    emitting = true;
    runTime = 0.0f;
    emitCarry = 0.0f;
    // Bursts at time 0 go out at once, so a one-shot effect shows in the
    // frame it is played.
    for (const ParticleBurst& b : bursts)
        if (b.time <= 0.0f)
            Spawn(b.count);
}

void ParticleSystem::Stop(bool clear)
{
    playing = false;
    emitting = false;
    if (clear)
        Clear();
}

void ParticleSystem::Clear() { particles.clear(); }

void ParticleSystem::Rewind()
{
    Stop(true);
    runTime = 0.0f;
    emitCarry = 0.0f;
    // With seed 0 the generator simply carries on, so the next run differs from the last.
    if (randomSeed != 0)
        seeded = false;
}

void ParticleSystem::Emit(int count)
{
    // Emit may come before any Play, so the seed and the room must be ensured here too.
    Reserve();
    Spawn(count);
}

void ParticleSystem::Spawn(int count)
{
    const Transform& tr = GetTransform();
    const Vec3 origin = tr.Position();
    const Quat rotation = tr.Rotation();
    const float maxAngle = Mathf::Clamp(shapeAngle, 0.0f, 180.0f) * Mathf::DEG2RAD;
    // The order and number of random draws decide how a fixed seed plays out: two for the
    // direction, two more with a radius, one more with speed variation. Reordering them changes
    // every seeded effect.
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        // A direction in the cone, spread evenly over its cap.
        const float cosMax = std::cos(maxAngle);
        // Drawing the cosine evenly, not the angle, keeps particles from crowding the axis. For a
        // `shapeAngle` of 60, `cosMax` is 0.5, and a draw of 0.5 gives 0.75, about 41 degrees off
        // the axis.
        const float cosTheta = 1.0f - random.Value() * (1.0f - cosMax);
        // Rounding could push the value just below zero, and the root would then be NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.Value() * 2.0f * Mathf::PI;
        const Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle p;
        p.position = origin;
        if (shapeRadius > 0.0f) {
            // Evenly over a disc round the object, in its own plane.
            const float r = shapeRadius * std::sqrt(random.Value());
            const float a = random.Value() * 2.0f * Mathf::PI;
            p.position += rotation * Vec3{r * std::cos(a), 0.0f, r * std::sin(a)};
        }
        float speed = startSpeed;
        // Variation only slows particles down: a start speed of 5 with variation 0.2 gives speeds
        // from 4 to 5.
        if (speedVariation > 0.0f)
            speed *= 1.0f - Mathf::Clamp01(speedVariation) * random.Value();
        p.velocity = rotation * local * speed;
        p.rotation = startRotation;
        p.color = startColor;
        p.size = startSize;
        p.lifetime = std::max(startLifetime, 0.0f);
        particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float deltaTime)
{
    if (deltaTime <= 0.0f)
        return;
    // Age and move what is in the air first, so new particles start fresh.
    const Vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    for (Particle& p : particles) {
        p.age += deltaTime;
        // Velocity changes before position, so this step already moves at the new speed; swapping
        // the lines alters every falling path.
        p.velocity += gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        // A lifetime of 0 counts as fully lived, which avoids dividing by zero; the particle is
        // removed below.
        const float life = p.lifetime > 0.0f ? std::min(p.age / p.lifetime, 1.0f) : 1.0f;
        if (colorOverLifetime)
            p.color = Color::LerpUnclamped(startColor, endColor, life);
        // Size is worked out from `startSize` again each step, not from the previous size, so
        // rounding does not build up. With start 2, end factor 0.5 and half a life gone, it is
        // 1.5.
        p.size = startSize * Mathf::LerpUnclamped(1.0f, endSize, life);
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });

    float remaining = deltaTime;
    // A step that crosses the end of a run is split there. With duration 1, `runTime` 0.9 and a
    // step of 0.3, a looping effect spends 0.1 finishing this run and 0.2 in the next.
    while (emitting && remaining > 0.0f) {
        // The lower bound lets a looping effect with duration 0 still use up `remaining`;
        // otherwise this loop would not end.
        const float runLength = std::max(duration, 1e-4f);
        const float span = std::min(remaining, runLength - runTime);
        const float from = runTime;
        runTime += span;
        remaining -= span;
        // The fraction of a particle left over is carried on. At rate 10 and span 0.25, 2.5 are
        // due: 2 spawn now, and the 0.5 kept makes it 3 next time.
        emitCarry += rateOverTime * span;
        const int due = static_cast<int>(std::floor(emitCarry));
        emitCarry -= static_cast<float>(due);
        Spawn(due);
        // The start is excluded and the end included, so a burst on the border of two steps fires
        // once. Bursts at time 0 never match here; Play and the loop restart below fire them.
        for (const ParticleBurst& b : bursts)
            if (b.time > from && b.time <= runTime)
                Spawn(b.count);
        if (runTime >= runLength) {
            if (looping) {
                runTime = 0.0f;
                for (const ParticleBurst& b : bursts)
                    if (b.time <= 0.0f)
                        Spawn(b.count);
            } else {
                runTime = runLength;
                emitting = false;
            }
        }
    }
    if (playing && !emitting && particles.empty())
        playing = false;
}

void ParticleSystem::OnEnable()
{
    if (playOnAwake)
        Play();
}

void ParticleSystem::OnFrame() { Simulate(GetObject().GetWorld().time.deltaTime * simulationSpeed); }

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::OnDestroy() { Stop(true); }

} // namespace engine
