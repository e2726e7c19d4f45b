#pragma once
// Decodes a sound file with the sound library (WAV, OGG/Vorbis, FLAC, ...)
// into 16-bit interleaved samples. The length a file's header claims is not
// trusted: the samples are read in pieces as far as the file really goes,
// and a sound of more than MAX_SOUND_SAMPLES (ten minutes of 48 kHz stereo,
// 115 MB decoded) is refused, so a damaged file of a few bytes cannot ask
// for gigabytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

inline constexpr int64_t MAX_SOUND_SAMPLES = int64_t{48000} * 2 * 600;
inline constexpr int MAX_SOUND_RATE = 384000;

struct DecodedSound {
    std::vector<int16_t> samples; // interleaved
    int channels = 0;             // 1 or 2
    int sampleRate = 0;
};

// An empty string on success, else "<path>: what is wrong". A truncated file
// decodes as far as it goes; one of which nothing can be read is an error.
std::string DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out);

} // namespace engine
