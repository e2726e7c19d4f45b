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
// Closes the output at exit, before the library's own statics go.
void CloseAtExit()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] { AudioDevice::Get().Close(); });
    }
}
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
    Settle();
    if (IsOpen())
        return true;
    Finish(OpenOutput(output), output);
    return IsOpen();
}

void AudioDevice::OpenInBackground(AudioOutput output)
{
    if (Requested())
        return;
#ifdef __EMSCRIPTEN__
    // The browser build has no threads.
    Open(output);
#else
    CloseAtExit(); // the thread is joined first
    openingOutput = output;
    // Nothing else touches the library until the thread is joined: every use
    // of the output settles first.
    opening = std::thread([this, output] { openingResult = OpenOutput(output); });
#endif
}

AudioDevice::Opened AudioDevice::OpenOutput(AudioOutput output)
{
    Opened out;
    if (output != AudioOutput::Loopback) {
        out.triedDevice = true;
        if (OpenDevice(out))
            return out;
    }
    if (output != AudioOutput::Device)
        OpenLoopback(out);
    return out;
}

void AudioDevice::Finish(const Opened& found, AudioOutput output)
{
    if (opening.joinable())
        opening.join();
    if (!found.context) {
        if (output == AudioOutput::Auto && !toldNoDevice)
            Log::Warning("No sound device could be opened: sound is mixed silently, in time with the frames");
        toldNoDevice = toldNoDevice || output == AudioOutput::Auto;
        Log::Error("The sound output could not be opened: nothing will be heard");
        return;
    }
    if (found.loopback && found.triedDevice && output == AudioOutput::Auto) {
        if (!toldNoDevice)
            Log::Warning("No sound device could be opened: sound is mixed silently, in time with the frames");
        toldNoDevice = true;
    }
    device = found.device;
    context = found.context;
    loopback = found.loopback;
    sampleRate = found.sampleRate;
    ++generation;
    CloseAtExit();
}

bool AudioDevice::OpenDevice(Opened& out)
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
    out.device = d;
    out.context = c;
    out.loopback = false;
    out.sampleRate = rate;
    return true;
}

bool AudioDevice::OpenLoopback(Opened& out)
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
    out.device = d;
    out.context = c;
    out.loopback = true;
    out.sampleRate = LOOPBACK_RATE;
    return true;
}

void AudioDevice::Close()
{
    Settle();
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
    started.clear();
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
    mixedFrames += frames;
}

bool AudioDevice::NeedsMixing()
{
    if (capturing)
        return true;
    // Only a started source can be playing; those that stopped are let go.
    std::erase_if(started, [](AudioSource* s) { return !s->IsPlaying(); });
    return !started.empty();
}

void AudioDevice::SourceStarted(AudioSource* source)
{
    if (std::find(started.begin(), started.end(), source) == started.end())
        started.push_back(source);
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
    // Only known sources start, each once in the list: with room for all of
    // them (made as sources are, at load) starting a sound never grows it.
    started.reserve(sources.capacity());
}

void AudioDevice::RemoveSource(AudioSource* source)
{
    std::erase(sources, source);
    std::erase(started, source);
}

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
