#pragma once
// How one sound is played: its clip, pitch and volume, fades in and out along
// one curve, and optional loop points. Owned by a SoundAsset; every play of
// the asset reads the same record.

#include "engine/anim/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace engine {
class AudioClip;
class Object;
} // namespace engine

class SoundData {
    ENGINE_STRUCT(SoundData)

    static constexpr const char* SHORT_CLIP_WARNING =
        "WARNING: audio clip is shorter than fade durations combined. sound may not be played correctly!";

    SoundData() = default;
    SoundData(engine::AudioClip* audioClip, float pitch, float volume, float fadeIn, float fadeOut, bool useLoopPoints,
              engine::Vec4 loopPoints);

    engine::AudioClip* AudioClip() const { return audioClip; }
    float Pitch() const { return pitch; }
    float Volume() const { return volume; }
    float FadeIn() const { return fadeIn; }
    float FadeOut() const { return fadeOut; }
    const engine::Curve& FadeSignature() const { return fadeSignature; }
    bool UseLoopPoints() const { return useLoopPoints; }
    engine::Vec4 LoopPoints() const { return loopPoints; }

    // Back to the defaults below; the clip stays.
    void Reset();
    // Brings authored values into range (see the fields) and warns, naming
    // `context`, when the clip is too short for its fades.
    void Validate(const engine::Object* context = nullptr);

    // Fade durations of -1 mean "none".
    static constexpr float NO_FADE = -1.0f;

private:
    engine::AudioClip* audioClip = nullptr;
    float pitch = 1.0f;           // given to the source when play starts
    float volume = 1.0f;          // 0..1, times SoundManager::GlobalVolume
    float fadeIn = NO_FADE;       // seconds from silence at the start
    float fadeOut = NO_FADE;      // seconds to silence after Stop
    engine::Curve fadeSignature = engine::Curve::Linear(0, 0, 1, 1); // fade progress to mix factor
    bool useLoopPoints = false;
    // x loop start, y loop end (seconds); z and w bound what an editor offers
    // for x and y, w being the clip's length.
    engine::Vec4 loopPoints;
};
