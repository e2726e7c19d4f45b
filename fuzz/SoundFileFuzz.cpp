// The sound decoder: any bytes are a sound of one or two channels, no longer
// than the limit, or an error that names the file; never a crash, and never
// an allocation of what a header claims.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/SoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The decoder takes a file; the sound library tells formats by their content.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("miner-sound-fuzz-" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::DecodedSound sound;
    const std::string error = engine::DecodeSoundFile(file, sound);
    std::filesystem::remove(file); // nothing is left behind when the run ends
    if (!error.empty()) {
        if (error.find(file.generic_string() + ": ") != 0 || !sound.samples.empty())
            std::abort(); // every refusal names the file, and keeps nothing
        return 0;
    }
    if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate <= 0 ||
        sound.samples.size() % static_cast<size_t>(sound.channels) != 0 ||
        static_cast<int64_t>(sound.samples.size()) > engine::MAX_SOUND_SAMPLES)
        std::abort();
    return 0;
}
