// Decoding sound files, and clips as data assets naming their file.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "support/AudioProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;
using namespace audioprobe;

namespace {

// One row of the format table; format combines a libsndfile container flag with a sample encoding
// flag.
struct FormatCase {
    const char* file;
    int format;
    int channels;
    int rate;
};

class AudioClipFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(AudioClipFormats, DecodeWithTheirLengthAndShape)
{
    const auto [name, format, channels, rate] = GetParam();
    TempFolder temp;
    const fs::path file = temp.path / name;
    std::vector<float> samples = Sine(440, 0.5f, rate);
    if (channels == 2) {
        std::vector<float> stereo;
        // Samples are interleaved left, right. The right channel is the left one inverted, and
        // doubling the sample count leaves the frame count, and so the length, unchanged.
        for (float s : samples) {
            stereo.push_back(s);
            stereo.push_back(-s);
        }
        samples = stereo;
    }
    ASSERT_TRUE(WriteSound(file, samples, channels, rate, format));

    AudioClipLoad load = AudioClip::FromFile(file);
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(load.clip->Channels(), channels);
    EXPECT_EQ(load.clip->Frequency(), rate);
    // Length counts frames, not samples: 22050 stereo frames at 44100 Hz are 0.5 s, though they
    // hold 44100 samples.
    EXPECT_NEAR(load.clip->Length(), 0.5f, 1e-3f);
    EXPECT_FALSE(load.clip->IsEmpty());
}

// The rows cover integer, float, lossy and lossless encodings, both channel counts and three
// sample rates.
INSTANTIATE_TEST_SUITE_P(Files, AudioClipFormats,
                         testing::Values(FormatCase{"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000},
                                         FormatCase{"stereoFloat.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
                                         FormatCase{"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050},
                                         FormatCase{"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000}));

TEST(AudioClip, RefusesFilesItCannotPlayAndSaysWhich)
{
    TempFolder temp;
    // The extension promises a WAV file but the content is plain text, so decoding has to fail on
    // the content.
    std::ofstream(temp.path / "noise.wav") << "this is not a sound";
    // 300 samples in 3 channels are 100 whole frames: a well-formed file, refused for its channel
    // count alone.
    ASSERT_TRUE(WriteSound(temp.path / "surround.wav", std::vector<float>(300, 0.1f), 3));
    // 42 bytes of FLAC header that tell of 2^36 - 1 frames (a day and a half
    // at 44.1 kHz): taken at its word, that was a 137 GB allocation.
    {
        // The pieces below pass their lengths explicitly, because a string built from a bare
        // literal would end at the first zero byte.
        std::string flac = "fLaC";
        flac += std::string("\x80\x00\x00\x22", 4);              // the last block: stream info, 34 bytes
        flac += std::string("\x10\x00\x10\x00", 4);              // block sizes 4096
        flac += std::string(6, '\0');                             // frame sizes unknown
        flac += std::string("\x0A\xC4\x40\xFF\xFF\xFF\xFF\xFF", 8); // 44100 Hz, mono, 16 bits, 2^36 - 1 frames
        flac += std::string(16, '\0');                            // no checksum
        // Binary mode keeps the bytes untranslated, and the temporary stream closes at the end of
        // this statement, so the file is complete before it is loaded.
        std::ofstream(temp.path / "endless.flac", std::ios::binary) << flac;
    }

    struct Case {
        const char* file;
        const char* what;
    };
    for (const Case& c : {Case{"missing.wav", "cannot be decoded"}, Case{"noise.wav", "cannot be decoded"},
                          Case{"surround.wav", "has 3 channels"},
                          Case{"endless.flac", "tells of 68719476735 frames, and none can be read"}}) {
        AudioClipLoad load = AudioClip::FromFile(temp.path / c.file);
        EXPECT_FALSE(load) << c.file;
        // The error must name the file as well as the reason, so that a log line is enough to find
        // the culprit.
        EXPECT_NE(load.error.find(c.file), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(c.what), std::string::npos) << load.error;
    }
}

TEST(AudioClip, FromSamplesKeepsWholeFramesOnly)
{
    // 1001 samples in 2 channels give 500 frames and one sample left over, which is dropped; 500
    // frames at 1000 Hz last 0.5 s.
    auto clip = AudioClip::FromSamples("odd", std::vector<float>(1001, 0.25f), 2, 1000);
    EXPECT_EQ(clip->SampleFrames(), 500u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    // An unsupported channel count yields an empty clip rather than a null pointer, so the result
    // can be asked directly.
    EXPECT_TRUE(AudioClip::FromSamples("bad", std::vector<float>(10, 0.0f), 3, 1000)->IsEmpty());
}

// Assets live in <temp>/resources, their sounds beside it in <temp>.
class AudioClipAsset : public testing::Test {
protected:
    void SetUp() override
    {
        // The root is shared by the whole program, so it is kept here and put back in TearDown for
        // the tests that follow.
        previousRoot = Resources::Root();
        Resources::SetRoot(temp.path / "resources");
        ASSERT_TRUE(WriteSound(temp.path / "sounds" / "beep.wav", Sine(440, 0.25f)));
    }
    void TearDown() override { Resources::SetRoot(previousRoot); }

    // The file text goes into the JSON unescaped, so it must not contain quotes or backslashes.
    void WriteAsset(const std::string& name, const std::string& file)
    {
        fs::create_directories(temp.path / "resources" / "Clips");
        std::ofstream(temp.path / "resources" / "Clips" / (name + ".json"))
            << R"({"class": "AudioClip", "fields": {"file": ")" << file << R"("}})";
    }

    TempFolder temp;
    fs::path previousRoot;
    MemoryLogSink log;
};

TEST_F(AudioClipAsset, LoadsTheSoundItNames)
{
    WriteAsset("Beep", "sounds/beep.wav");
    auto* clip = Resources::Load<AudioClip>("Clips/Beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Length(), 0.25f, 1e-4f);
    // File returns the path as the asset wrote it, not the full path it was resolved to.
    EXPECT_EQ(clip->File(), "sounds/beep.wav");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AudioClipAsset, ASoundFileOutsideAssetsOrMissingLeavesAnEmptyClipAndAnError)
{
    // Something a path could reach if it were allowed to leave assets/.
    const std::string outside = temp.path.filename().string() + "-outside.wav";
    // The file exists and holds a proper sound, so a refusal must come from the path check and not
    // from failed decoding. The temp folder's name in it keeps it apart from other runs' files.
    ASSERT_TRUE(WriteSound(temp.path.parent_path() / outside, Sine(440, 0.25f)));
    struct Case {
        const char* name;
        std::string file;
        const char* what;
    };
    // In the first row "sounds/.." returns to the temp folder and the second ".." steps out of it,
    // reaching the file written above.
    const Case cases[] = {
        {"Up", "sounds/../../" + outside, "leaves assets/"},
        {"Absolute", (temp.path.parent_path() / outside).string(), "not a relative path"},
        {"Missing", "sounds/none.wav", "cannot be decoded"},
        {"Empty", "", "not a relative path"},
    };
    for (const Case& c : cases) {
        // Clearing the log makes the count of exactly one error below belong to this case alone.
        log.Clear();
        WriteAsset(c.name, c.file);
        auto* clip = Resources::Load<AudioClip>(std::string("Clips/") + c.name);
        // A bad sound file does not fail the asset: the clip object exists but is empty.
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_TRUE(clip->IsEmpty()) << c.name;
        EXPECT_EQ(clip->Length(), 0.0f) << c.name;
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.name;
        const std::string& message = log.entries.back().message;
        EXPECT_NE(message.find(std::string("resources/Clips/") + c.name + ".json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.what), std::string::npos) << message;
    }
    // This file lies beside the temp folder, not in it, so it is removed by hand.
    fs::remove(temp.path.parent_path() / outside);
}

} // namespace
