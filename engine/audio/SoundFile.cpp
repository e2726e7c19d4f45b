/*
 * Reads one sound file from start to finish in a single call: the header is checked first, then
 * blocks are appended until the decoder has no more. Problems found once the file is open go into
 * one string, so each such path reaches the same close, and a failed decode leaves an empty result
 * instead of part of a sound.
 */
#include "engine/audio/SoundFile.h"

#include <sndfile.h>

#include <algorithm>

namespace engine {

std::string DecodeSoundFile(const std::filesystem::path& path, DecodedSound& out)
{
    out = {};
    const std::string shown = path.generic_string();
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    // With no handle to ask, the null argument fetches the library's reason for the failed open.
    if (!sf)
        return shown + ": cannot be decoded (" + sf_strerror(nullptr) + ")";
    std::string error;
    if (info.channels < 1 || info.channels > 2) {
        error = shown + ": has " + std::to_string(info.channels) + " channels; only mono and stereo sounds are played";
    } else if (info.samplerate <= 0 || info.frames < 0) {
        error = shown + ": has no sample rate";
    } else if (info.samplerate > MAX_SOUND_RATE) {
        error = shown + ": has a sample rate of " + std::to_string(info.samplerate) + " Hz; up to " +
                std::to_string(MAX_SOUND_RATE) + " Hz are played";
    } else {
        const auto channels = static_cast<size_t>(info.channels);
        // Counted in frames: 57,600,000 samples allow 28,800,000 stereo frames or 57,600,000 mono
        // ones.
        const sf_count_t limit = MAX_SOUND_SAMPLES / info.channels;
        // The header's length is a hint for the first allocation only, and a bounded one.
        constexpr sf_count_t BLOCK = 4096;
        out.samples.reserve(static_cast<size_t>(std::clamp<sf_count_t>(info.frames, 0, 64 * BLOCK)) * channels);
        int16_t block[BLOCK * 2];
        sf_count_t frames = 0;
        for (;;) {
            const sf_count_t read = sf_readf_short(sf, block, BLOCK);
            if (read <= 0)
                break;
            // Tested before appending, so the samples never grow past the limit.
            if (frames + read > limit) {
                error = shown + ": decodes to more than " + std::to_string(MAX_SOUND_SAMPLES) +
                        " samples (ten minutes of 48 kHz stereo); longer sounds are not played";
                break;
            }
            frames += read;
            out.samples.insert(out.samples.end(), block, block + static_cast<size_t>(read) * channels);
        }
        // A file whose header says 0 frames and which yields none passes as an empty sound.
        if (error.empty() && frames == 0 && info.frames > 0)
            error = shown + ": cannot be decoded (its header tells of " + std::to_string(info.frames) +
                    " frames, and none can be read)";
        out.channels = info.channels;
        out.sampleRate = info.samplerate;
    }
    sf_close(sf);
    if (!error.empty())
        out = {};
    return error;
}

} // namespace engine
