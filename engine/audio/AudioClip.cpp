/*
 * Holds a sound as 16-bit samples and hands it to OpenAL as a buffer made on demand. Samples come
 * from the resource's `file`, from a path or from floats in memory. Buffer() uploads them when
 * needed and notes the device generation, so an id from an earlier generation is neither reused
 * nor deleted. Decode and the destructor detach the clip before releasing its buffer.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace fs = std::filesystem;

ENGINE_DEFINE_TYPE(AudioClip, DataAsset)
{
    t.Field<&AudioClip::file>("file").Private();
}

namespace {

// Sound files live under assets/, beside the resource folder; a path that
// would leave that folder is refused.
fs::path ResolveSoundFile(const std::string& relative, std::string& error)
{
    const fs::path rel(relative);
    // Where a backslash is not a separator, `..\x` would be a single part and slip past the
    // comparison below.
    if (relative.empty() || rel.is_absolute() || relative.find('\\') != std::string::npos) {
        error = "\"" + relative + "\" is not a relative path inside assets/";
        return {};
    }
    // Whole parts are compared, so `a..b.wav` passes, while `sub/../x.wav` is refused even though
    // it would end up inside.
    for (const auto& part : rel)
        if (part == "..") {
            error = "\"" + relative + "\" leaves assets/";
            return {};
        }
    return Resources::Root().parent_path() / rel;
}

} // namespace

AudioClip::~AudioClip()
{
    AudioDevice& device = AudioDevice::Get();
    // Detaching comes first because OpenAL refuses to delete a buffer that a source still uses.
    device.DetachClip(this);
    ReleaseBuffer();
    device.RemoveClip(this);
}

AudioClipLoad AudioClip::FromFile(const fs::path& path)
{
    AudioClipLoad load;
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(path.stem().string());
    load.error = clip->Decode(path);
    if (load.error.empty())
        load.clip = std::move(clip);
    return load;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, const std::vector<float>& samples, int channels,
                                                  int sampleRate)
{
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(std::move(name));
    // Bad arguments give a named clip without samples, not a null pointer.
    if (channels < 1 || channels > 2 || sampleRate <= 0)
        return clip;
    clip->channels = channels;
    clip->sampleRate = sampleRate;
    // Drops an incomplete last frame: 5 stereo values become 4.
    clip->samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    // Clamping keeps loud input from overflowing 16 bits; 0.5 becomes 16384 and -3 becomes -32767.
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return clip;
}

float AudioClip::Length() const
{
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(SampleFrames()) / sampleRate) : 0.0f;
}

std::string AudioClip::Decode(const fs::path& path)
{
    DecodedSound sound;
    std::string error = DecodeSoundFile(path, sound);
    // Returning before anything is released leaves the clip's earlier sound intact when decoding
    // fails.
    if (!error.empty())
        return error;
    AudioDevice::Get().DetachClip(this);
    ReleaseBuffer();
    samples = std::move(sound.samples);
    channels = sound.channels;
    sampleRate = sound.sampleRate;
    return {};
}

void AudioClip::OnValidate()
{
    std::string error;
    const fs::path path = ResolveSoundFile(file, error);
    if (path.empty()) {
        Log::Error(this, "resources/{}.json: /fields/file: {}", Path(), error);
        return;
    }
    error = Decode(path);
    if (!error.empty())
        Log::Error(this, "resources/{}.json: /fields/file: {}", Path(), error);
}

unsigned AudioClip::Buffer()
{
    AudioDevice& device = AudioDevice::Get();
    if (!device.IsOpen() || samples.empty())
        return 0;
    if (buffer != 0 && bufferGeneration == device.Generation())
        return buffer;
    ALuint id = 0;
    // Clears any older error, so the next check speaks only for alGenBuffers.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alBufferData(id, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        // The id is not stored yet, so it must be deleted here or it would leak.
        alDeleteBuffers(1, &id);
        Log::Error(this, "the sound cannot be handed to the sound output");
        return 0;
    }
    buffer = id;
    bufferGeneration = device.Generation();
    device.AddClip(this);
    return buffer;
}

void AudioClip::ReleaseBuffer()
{
    AudioDevice& device = AudioDevice::Get();
    // After the device has closed or changed generation, the id is no longer this clip's to delete
    // and is only forgotten.
    if (buffer != 0 && device.IsOpen() && bufferGeneration == device.Generation()) {
        const ALuint id = buffer;
        alDeleteBuffers(1, &id);
    }
    buffer = 0;
}

} // namespace engine
