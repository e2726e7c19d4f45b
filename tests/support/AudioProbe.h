#pragma once

#include <unistd.h>
// Helpers for tests that hear what is played: sound files written into a
// temporary folder, and measures of the mixed output of the loopback device.

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace audioprobe {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("miner-audio-") + (info ? info->test_suite_name() : "x") + "-" +
                           (info ? info->name() : "x");
        for (char& c : name)
            if (c == '/')
                c = '_';
        // The process id keeps two runs of the suite at once (say a normal and a
        // sanitizer build) out of each other's files.
        path = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Mono samples of a sine wave.
inline std::vector<float> Sine(float frequency, float seconds, int rate = engine::AudioDevice::LOOPBACK_RATE,
                               float amplitude = 0.5f)
{
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * static_cast<float>(rate))));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(i) / static_cast<float>(rate));
    return s;
}

// Writes interleaved samples; `format` is a libsndfile format (WAV 16-bit by default).
inline bool WriteSound(const fs::path& file, const std::vector<float>& samples, int channels = 1,
                       int rate = engine::AudioDevice::LOOPBACK_RATE, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool ok = sf_writef_float(sf, samples.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

// The left channel of what the loopback device mixed while capturing.
inline std::vector<float> Heard()
{
    const auto& all = engine::AudioDevice::Get().Captured();
    std::vector<float> left(all.size() / engine::AudioDevice::CHANNELS);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = all[i * engine::AudioDevice::CHANNELS];
    return left;
}

inline size_t At(double seconds) { return static_cast<size_t>(std::lround(seconds * engine::AudioDevice::LOOPBACK_RATE)); }

// Root mean square over [from, to) seconds; 0 outside what was heard.
inline float Rms(const std::vector<float>& s, double from, double to)
{
    const size_t a = std::min(At(from), s.size());
    const size_t b = std::min(At(to), s.size());
    if (b <= a)
        return 0.0f;
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}

// Largest magnitude over [from, to) seconds.
inline float Peak(const std::vector<float>& s, double from, double to)
{
    float peak = 0;
    for (size_t i = std::min(At(std::max(from, 0.0)), s.size()); i < std::min(At(to), s.size()); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// The first sample index whose magnitude passes `threshold`, or s.size().
inline size_t FirstSound(const std::vector<float>& s, float threshold = 1e-3f)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold)
            return i;
    return s.size();
}

// Frequency from the rising zero crossings over [from, to) seconds.
inline float Frequency(const std::vector<float>& s, double from, double to)
{
    const size_t a = std::min(At(from), s.size());
    const size_t b = std::min(At(to), s.size());
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0f;
    return static_cast<float>(crossings - 1) * engine::AudioDevice::LOOPBACK_RATE / static_cast<float>(last - first);
}

} // namespace audioprobe
