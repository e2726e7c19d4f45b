#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(AudioSource, Component)
{
    t.Field<&AudioSource::clip>("clip").Private();
    t.Field<&AudioSource::pitch>("pitch").Private();
    t.Field<&AudioSource::volume>("volume").Private();
    t.Field<&AudioSource::loop>("loop").Private();
}

// Every source is known to the device from birth, so that a clip that goes
// away is taken off it even before it has made its library side.
AudioSource::AudioSource() { AudioDevice::Get().AddSource(this); }

AudioSource::~AudioSource()
{
    ReleaseHandle();
    AudioDevice::Get().RemoveSource(this);
}

void AudioSource::OnCreate()
{
    // The world's audio system opens the output on first use and, for the
    // loopback output, mixes it frame by frame.
    if (World* world = World::TryCurrent())
        world->System<AudioSystem>();
    pitch = std::max(pitch, 0.0f);
    volume = std::clamp(volume, 0.0f, 1.0f);
    // The library's side is made when the source first plays, so that
    // sources made during the start do not wait for the output to open.
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseHandle(); }

bool AudioSource::EnsureHandle()
{
    AudioDevice& device = AudioDevice::Get();
    if (!device.IsOpen())
        return false;
    if (handle != 0 && handleGeneration == device.Generation())
        return true;
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR)
        return false;
    handle = id;
    handleGeneration = device.Generation();
    // Every sound is heard the same wherever it stands: no position, no
    // distance attenuation.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0, 0, 0);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0);
    ApplyAll();
    return true;
}

void AudioSource::ApplyAll()
{
    const ALuint id = handle;
    alSourcei(id, AL_BUFFER, clip ? static_cast<ALint>(clip->Buffer()) : 0);
    alSourcef(id, AL_PITCH, pitch);
    alSourcef(id, AL_GAIN, volume);
    alSourcei(id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::ReleaseHandle()
{
    if (handle == 0)
        return;
    AudioDevice& device = AudioDevice::Get();
    if (device.IsOpen() && handleGeneration == device.Generation()) {
        const ALuint id = handle;
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    handle = 0;
}

void AudioSource::DetachClip()
{
    if (handle != 0) {
        alSourceStop(handle);
        alSourcei(handle, AL_BUFFER, 0);
    }
    clip = nullptr;
    pendingTime = 0;
}

void AudioSource::Play()
{
    if (!EnsureHandle())
        return;
    // The buffer may not exist yet: the clip was set before the output opened.
    ALint attached = 0;
    alGetSourcei(handle, AL_BUFFER, &attached);
    const ALint wanted = clip ? static_cast<ALint>(clip->Buffer()) : 0;
    if (attached != wanted) {
        alSourceStop(handle);
        alSourcei(handle, AL_BUFFER, wanted);
    }
    alSourcePlay(handle);
    if (pendingTime > 0)
        alSourcef(handle, AL_SEC_OFFSET, pendingTime);
    pendingTime = 0;
    AudioDevice::Get().SourceStarted(this);
}

void AudioSource::Stop()
{
    pendingTime = 0;
    if (handle != 0)
        alSourceStop(handle);
}

bool AudioSource::IsPlaying() const
{
    if (handle == 0)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(handle, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioSource::SetClip(AudioClip* newClip)
{
    if (newClip == clip)
        return;
    clip = newClip;
    pendingTime = 0;
    if (handle == 0)
        return; // Play attaches it
    // The library refuses a new buffer on a playing source.
    alSourceStop(handle);
    alSourcei(handle, AL_BUFFER, clip ? static_cast<ALint>(clip->Buffer()) : 0);
}

void AudioSource::SetPitch(float newPitch)
{
    pitch = std::max(newPitch, 0.0f);
    if (handle != 0)
        alSourcef(handle, AL_PITCH, pitch);
}

void AudioSource::SetVolume(float newVolume)
{
    volume = std::clamp(newVolume, 0.0f, 1.0f);
    if (handle != 0)
        alSourcef(handle, AL_GAIN, volume);
}

void AudioSource::SetLoop(bool newLoop)
{
    loop = newLoop;
    if (handle != 0)
        alSourcei(handle, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

float AudioSource::Time() const
{
    if (!IsPlaying())
        return pendingTime;
    ALfloat seconds = 0;
    alGetSourcef(handle, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void AudioSource::SetTime(float seconds)
{
    const float length = clip ? clip->Length() : 0.0f;
    seconds = std::clamp(seconds, 0.0f, length);
    if (IsPlaying()) {
        // A time at the very end would stop the sound; keep it inside the clip.
        alSourcef(handle, AL_SEC_OFFSET, std::min(seconds, std::max(0.0f, length - 1e-4f)));
        return;
    }
    pendingTime = seconds;
}

} // namespace engine
