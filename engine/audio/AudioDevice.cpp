#define AL_ALEXT_PROTOTYPES
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
ALCdevice* Dev(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Ctx(void* c) { return static_cast<ALCcontext*>(c); }
} // namespace

AudioDevice& AudioDevice::Get()
{
    // Never destroyed: clips held by the resource cache are destroyed at exit
    // after any static of ours could be, and they still ask the device.
    static AudioDevice* device = new AudioDevice();
    return *device;
}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(AudioOutput output)
{
    if (IsOpen())
        return true;
    bool opened = false;
    if (output != AudioOutput::Loopback)
        opened = OpenDevice();
    if (!opened && output == AudioOutput::Auto) {
        if (!toldNoDevice)
            Log::Warning("No sound device could be opened: sound is mixed silently, in time with the frames");
        toldNoDevice = true;
    }
    if (!opened && output != AudioOutput::Device)
        opened = OpenLoopback();
    if (!opened) {
        Log::Error("The sound output could not be opened: nothing will be heard");
        return false;
    }
    ++generation;
    static bool closeAtExit = false;
    if (!closeAtExit) {
        closeAtExit = true;
        std::atexit([] { Get().Close(); });
    }
    return true;
}

bool AudioDevice::OpenDevice()
{
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d)
        return false;
    ALCcontext* c = alcCreateContext(d, nullptr);
    if (!c || !alcMakeContextCurrent(c)) {
        if (c)
            alcDestroyContext(c);
        alcCloseDevice(d);
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(d, ALC_FREQUENCY, 1, &rate);
    device = d;
    context = c;
    loopback = false;
    sampleRate = rate;
    return true;
}

bool AudioDevice::OpenLoopback()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    ALCdevice* d = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!d)
        return false;
    if (!alcIsRenderFormatSupportedSOFT(d, LOOPBACK_RATE, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(d);
        return false;
    }
    // No limiter and no head-related filtering: what is mixed is the plain
    // sum of the sources, which is what tests measure.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, LOOPBACK_RATE, ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    ALCcontext* c = alcCreateContext(d, attributes);
    if (!c || !alcMakeContextCurrent(c)) {
        if (c)
            alcDestroyContext(c);
        alcCloseDevice(d);
        return false;
    }
    device = d;
    context = c;
    loopback = true;
    sampleRate = LOOPBACK_RATE;
    return true;
}

void AudioDevice::Close()
{
    if (!IsOpen())
        return;
    // Sources first: the library refuses to delete a buffer a source holds.
    const std::vector<AudioSource*> liveSources = sources;
    for (AudioSource* s : liveSources)
        s->ReleaseHandle();
    const std::vector<AudioClip*> liveClips = clips;
    for (AudioClip* c : liveClips)
        c->ReleaseBuffer();
    clips.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context));
    alcCloseDevice(Dev(device));
    context = nullptr;
    device = nullptr;
    loopback = false;
    paused = false;
    sampleRate = 0;
}

void AudioDevice::SetPaused(bool pause)
{
    if (!IsOpen() || loopback || pause == paused || !alcIsExtensionPresent(Dev(device), "ALC_SOFT_pause_device"))
        return;
    if (pause)
        alcDevicePauseSOFT(Dev(device));
    else
        alcDeviceResumeSOFT(Dev(device));
    paused = pause;
}

void AudioDevice::Render(size_t frames)
{
    if (!IsOpen() || !loopback || frames == 0)
        return;
    std::vector<float>& out = capturing ? captured : scratch;
    const size_t at = capturing ? captured.size() : 0;
    out.resize(at + frames * CHANNELS);
    alcRenderSamplesSOFT(Dev(device), out.data() + at, static_cast<ALCsizei>(frames));
}

void AudioDevice::SetCapture(bool on)
{
    capturing = on;
    if (!on)
        captured.clear();
}

void AudioDevice::AddSource(AudioSource* source)
{
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void AudioDevice::RemoveSource(AudioSource* source) { std::erase(sources, source); }

void AudioDevice::AddClip(AudioClip* clip)
{
    if (std::find(clips.begin(), clips.end(), clip) == clips.end())
        clips.push_back(clip);
}

void AudioDevice::RemoveClip(AudioClip* clip) { std::erase(clips, clip); }

void AudioDevice::DetachClip(const AudioClip* clip)
{
    for (AudioSource* s : sources)
        if (s->Clip() == clip)
            s->DetachClip();
}

} // namespace engine
