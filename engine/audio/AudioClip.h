#pragma once
// A decoded sound: 16-bit samples, mono or stereo, at the file's own rate.
// As a data asset it names its sound file under assets/:
//
//   { "class": "AudioClip", "fields": { "file": "sounds/mine.ogg" } }
//
// The file is decoded when the asset is loaded; a file that cannot be read
// leaves an empty clip (length 0, plays nothing) and an error in the log that
// names the asset and the file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"

namespace engine {

struct AudioClipLoad;

class AudioClip : public DataAsset {
    ENGINE_OBJECT(AudioClip)
public:
    AudioClip() = default;
    ~AudioClip() override;

    // Decodes any file the sound library reads (WAV, OGG/Vorbis, FLAC, ...).
    static AudioClipLoad FromFile(const std::filesystem::path& file);
    // Interleaved samples in -1..1; `channels` is 1 or 2.
    static std::unique_ptr<AudioClip> FromSamples(std::string name, const std::vector<float>& samples, int channels,
                                                  int sampleRate);

    // Seconds; 0 for an empty clip.
    float Length() const;
    int Channels() const { return channels; }
    int Frequency() const { return sampleRate; }
    size_t SampleFrames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    bool IsEmpty() const { return samples.empty(); }
    // The sound file as authored, relative to assets/.
    const std::string& File() const { return file; }

    // The audio library's buffer for the open output, made on first use;
    // 0 while no output is open or for an empty clip.
    unsigned Buffer();
    // Called by the device when it closes.
    void ReleaseBuffer();

    void OnValidate() override;

private:
    // Reads `path` into this clip; an empty string on success.
    std::string Decode(const std::filesystem::path& path);

    std::string file; // authored
    std::vector<int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
    unsigned buffer = 0;
    unsigned bufferGeneration = 0;
};

struct AudioClipLoad {
    std::unique_ptr<AudioClip> clip;
    std::string error; // names the file and what is wrong
    explicit operator bool() const { return clip != nullptr; }
};

} // namespace engine
