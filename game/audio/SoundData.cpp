/*
 * Registers a sound's settings and keeps them in range: Reset restores the defaults, Validate
 * corrects what was authored.
 */
#include "game/audio/SoundData.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "game/core/ObjectExtensions.h"
#include "game/util/EditorMarks.h"

ENGINE_DEFINE_TYPE(SoundData, void)
{
    t.Field<&SoundData::audioClip>("audioClip").Private();
    t.Field<&SoundData::pitch>("pitch").Private();
    t.Field<&SoundData::volume>("volume").Private();
    t.Field<&SoundData::fadeIn>("fadeIn").Private();
    t.Field<&SoundData::fadeOut>("fadeOut").Private();
    t.Field<&SoundData::fadeSignature>("fadeSignature").Private();
    t.Field<&SoundData::useLoopPoints>("useLoopPoints").Private();
    t.Field<&SoundData::loopPoints>("loopPoints").Private().FieldMark(EditorMarks::VECTOR_RANGE);
}

// Stores the values unchecked, so volume is not clamped unless Validate runs; fadeSignature keeps
// its linear default.
SoundData::SoundData(engine::AudioClip* audioClip, float pitch, float volume, float fadeIn, float fadeOut,
                     bool useLoopPoints, engine::Vec4 loopPoints)
    : audioClip(audioClip), pitch(pitch), volume(volume), fadeIn(fadeIn), fadeOut(fadeOut),
      useLoopPoints(useLoopPoints), loopPoints(loopPoints)
{
}

void SoundData::Reset()
{
    pitch = 1.0f;
    volume = 1.0f;
    fadeIn = NO_FADE;
    fadeOut = NO_FADE;
    fadeSignature = engine::Curve::Linear(0, 0, 1, 1);
    useLoopPoints = false;
    loopPoints = {};
}

void SoundData::Validate(const engine::Object* context)
{
    // Without a clip the length is 0, so w becomes 0 and the fade check is skipped.
    const float length = audioClip ? audioClip->Length() : 0.0f;
    loopPoints.w = length;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Any negative becomes -1, but 0 stays: SoundFade skips a negative duration and gives a zero
    // one a single pass.
    if (fadeIn < 0)
        fadeIn = NO_FADE;
    if (fadeOut < 0)
        fadeOut = NO_FADE;
    // A fade that is not there takes no time: counting "none" as -1 s would
    // hide a fade-out longer than the whole clip.
    if (audioClip && length <= std::max(fadeIn, 0.0f) + std::max(fadeOut, 0.0f))
        ObjectExtensions::LogWarning(SHORT_CLIP_WARNING, context);
    // Files may list the curve's keys in any order.
    fadeSignature.SortKeys();
}
