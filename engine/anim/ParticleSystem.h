#pragma once
// A particle effect as data and simulation: particles are emitted from the
// object's position into a cone around its up direction, fly in world space,
// and die at the end of their lifetime. Drawing reads `Particles()`.
//
// Playback:
// - Play() starts a run (a run that is still going on is left alone). A run
//   emits `rateOverTime` particles a second plus its bursts for `duration`
//   seconds; a looping run starts over at the end, a non-looping one stops
//   emitting and ends once its last particle has died.
// - Stop() ends emission at once; the particles in the air live out their
//   lifetime, unless `clear` is asked for. IsPlaying() is false from then on.
// - Time runs on the scaled frame time times `simulationSpeed`.
// - `playOnAwake` plays whenever the object comes active (and the component
//   is enabled); disabling the component or deactivating the object stops the
//   effect and clears it; destroying the component does the same, and a
//   destroyed effect is never stepped again.
// - Over its life a particle's colour goes from `startColor` to `endColor`
//   when `colorOverLifetime` is set (a fade: the same colour with alpha 0),
//   and its size from `startSize` to `startSize` x `endSize`.
// - Particles start within `shapeRadius` of the object (0: at it), with a
//   speed of `startSpeed` varied by up to `speedVariation` of itself.
// - Random choices use the effect's own generator, seeded from `randomSeed`
//   (0: from the object's identity), so effects never shift the gameplay
//   random numbers.
// Particles are kept in one buffer of `maxParticles` reserved at Play, so a
// running effect allocates nothing per frame.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/TypeInfo.h"

namespace engine {

struct ParticleBurst {
    ENGINE_STRUCT(ParticleBurst)
    float time = 0.0f; // seconds into each run of `duration`
    int count = 10;
};

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec3 rotation; // radians about x, y, z
    Color color;
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public Component {
    ENGINE_OBJECT(ParticleSystem)
public:
    ~ParticleSystem() override;
    void Play();
    void Stop(bool clear = false);
    void Clear();
    // Makes room for `maxParticles` now rather than at the first Play.
    void ReserveParticles() { Reserve(); }
    // Back to how a new copy of the effect starts: stopped, nothing in the
    // air, and with a fixed `randomSeed` the generator at its start again
    // (for an effect used once more in place of a new copy).
    void Rewind();
    // Emits `count` particles now, whether or not the effect plays.
    void Emit(int count);
    // Advances by `deltaTime` seconds of effect time (the frame does this
    // with the scaled frame time x `simulationSpeed`).
    void Simulate(float deltaTime);

    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }
    // Emitting, or particles still in the air.
    bool IsAlive() const { return emitting || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    // Seconds into the current run, in [0, duration].
    float Time() const { return runTime; }
    const std::vector<Particle>& Particles() const { return particles; }

    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    float duration = 5.0f;       // seconds of one run
    bool looping = true;
    bool playOnAwake = true;
    float simulationSpeed = 1.0f;
    float rateOverTime = 10.0f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    float startLifetime = 5.0f;  // seconds
    float startSpeed = 5.0f;     // world units per second
    float startSize = 1.0f;
    Vec3 startRotation;          // radians about x, y, z
    Color startColor = Color::White();
    bool colorOverLifetime = false;
    Color endColor = Color::White();
    float endSize = 1.0f;        // size at the end of life, times startSize
    float shapeRadius = 0.0f;    // world units round the object where particles start
    float speedVariation = 0.0f; // 0..1: each particle's speed is startSpeed x (1 - a random share of this)
    float gravityModifier = 0.0f; // times 9.81 units/s^2 downwards
    float shapeAngle = 25.0f;    // degrees of the emission cone around up
    int maxParticles = 1000;
    int randomSeed = 0;

    // Room for `maxParticles` as the effect is read (at the level's load),
    // rather than at its first Play in play.
    void OnAfterDeserialize() override { ReserveRoom(); }

private:
    void Spawn(int count);
    void Reserve();
    void ReserveRoom();

    std::vector<Particle> particles;
    RandomGenerator random;
    bool seeded = false;
    bool playing = false;
    bool emitting = false;
    float runTime = 0.0f;
    float emitCarry = 0.0f;
};

} // namespace engine
