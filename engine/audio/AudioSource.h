#pragma once
// Plays one clip at a time, heard the same wherever it stands (no position
// in the world). Setters take effect at once on what is heard; the source
// never changes its clip, pitch or volume by itself.

#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
    ENGINE_OBJECT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;

    // Starts the clip from the playback time (the start, unless it was set
    // while stopped); a playing source starts again.
    void Play();
    // Stops and rewinds to the start.
    void Stop();
    // False once the clip has reached its end (a looping clip never does) or
    // after Stop.
    bool IsPlaying() const;

    AudioClip* Clip() const { return clip; }
    // A new clip stops the source first.
    void SetClip(AudioClip* newClip);
    float Pitch() const { return pitch; }
    // A factor on speed and frequency; values below 0 play as 0 (paused).
    void SetPitch(float newPitch);
    float Volume() const { return volume; }
    // Clamped to 0..1.
    void SetVolume(float newVolume);
    bool Loop() const { return loop; }
    void SetLoop(bool newLoop);
    // Seconds into the clip.
    float Time() const;
    // Clamped to the clip; applies at the next Play when stopped.
    void SetTime(float seconds);

    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Called by the device: drops the source's data on the audio library's
    // side (the output closes) or the clip it holds (the clip goes away).
    void ReleaseHandle();
    void DetachClip();

private:
    // Makes the library's source for the open output if there is none yet.
    bool EnsureHandle();
    void ApplyAll();

    AudioClip* clip = nullptr; // authored
    float pitch = 1.0f;        // authored
    float volume = 1.0f;       // authored
    bool loop = false;         // authored
    unsigned handle = 0;
    unsigned handleGeneration = 0;
    float pendingTime = 0.0f; // playback time set while stopped
};

} // namespace engine
