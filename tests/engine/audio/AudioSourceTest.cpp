// What a source plays, heard through the loopback device: every frame mixes
// 1/60 s (800 samples at 48 kHz) at the end of the frame.

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "support/AudioProbe.h"
#include "support/WorldFixture.h"

using namespace engine;
using namespace audioprobe;

namespace {

constexpr double FRAME = 1.0 / 60.0;

class AudioSourceTest : public WorldTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AudioDevice::Get().Open(AudioOutput::Loopback));
        ASSERT_TRUE(AudioDevice::Get().IsLoopback());
        AudioDevice::Get().SetCapture(true);
    }
    void TearDown() override { AudioDevice::Get().SetCapture(false); }

    AudioSource* Source(AudioClip* clip)
    {
        auto* source = Make("Speaker")->AddComponent<AudioSource>();
        source->SetClip(clip);
        return source;
    }
    static std::unique_ptr<AudioClip> Tone(float frequency, float seconds)
    {
        return AudioClip::FromSamples("tone", Sine(frequency, seconds), 1, AudioDevice::LOOPBACK_RATE);
    }
};

TEST_F(AudioSourceTest, StartsInTheFrameItIsPlayedAndNotBefore)
{
    auto clip = Tone(440, 1.0f);
    AudioSource* source = Source(clip.get());
    Step(5);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Step(5);

    const auto heard = Heard();
    ASSERT_EQ(heard.size(), At(10 * FRAME));
    // The first sample of a sine is 0: its second one is the first heard.
    EXPECT_NEAR(static_cast<double>(FirstSound(heard, 1e-4f)), static_cast<double>(At(5 * FRAME)), 2.0);
    EXPECT_GT(Rms(heard, 5 * FRAME, 10 * FRAME), 0.1f);
}

TEST_F(AudioSourceTest, PlaybackTimeFollowsTheFramesAndTheClipReachesItsEnd)
{
    auto clip = Tone(440, 0.25f);
    EXPECT_FLOAT_EQ(clip->Length(), 0.25f);
    AudioSource* source = Source(clip.get());
    source->Play();
    Step(6);
    EXPECT_NEAR(source->Time(), 6 * FRAME, 1e-3);
    Step(9); // 0.25 s: the last sample has just been mixed
    Step(1);
    EXPECT_FALSE(source->IsPlaying());

    const auto heard = Heard();
    EXPECT_GT(Rms(heard, 0.0, 0.24), 0.1f);
    EXPECT_EQ(Rms(heard, 0.26, 16 * FRAME), 0.0f);
}

TEST_F(AudioSourceTest, VolumeChangesRampToTheNewLevel)
{
    auto clip = Tone(440, 1.0f);
    AudioSource* source = Source(clip.get());
    source->Play();
    Step(3); // full volume, for reference
    // A fade-in and a fade-out, each level held for two frames. The library
    // glides to a new gain over about 20 ms so that a change never clicks.
    const float ramp[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.6f, 0.3f, 0.0f};
    for (float v : ramp) {
        source->SetVolume(v);
        Step(2);
    }
    const auto heard = Heard();
    // Peaks over two periods of the tone (4.5 ms).
    const double window = 2.0 / 440.0;
    const float full = Peak(heard, 3 * FRAME - window, 3 * FRAME);
    ASSERT_GT(full, 0.2f);
    float previous = 1.0f;
    for (int i = 0; i < 8; ++i) {
        const double start = (3 + 2 * i) * FRAME;
        EXPECT_NEAR(Peak(heard, start + 2 * FRAME - window, start + 2 * FRAME) / full, ramp[i], 0.02)
            << "held level " << i;
        // Half way through the glide the level lies between the two.
        const float middle = Peak(heard, start + 0.01 - window / 2, start + 0.01 + window / 2) / full;
        EXPECT_GT(middle, std::min(previous, ramp[i]) + 0.02f) << "glide " << i;
        EXPECT_LT(middle, std::max(previous, ramp[i]) - 0.02f) << "glide " << i;
        previous = ramp[i];
    }
}

TEST_F(AudioSourceTest, StopSilencesAtOnceAndRewinds)
{
    auto clip = Tone(440, 1.0f);
    AudioSource* source = Source(clip.get());
    source->Play();
    Step(3);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0f);
    Step(3);
    const auto heard = Heard();
    EXPECT_GT(Rms(heard, 0, 3 * FRAME), 0.1f);
    EXPECT_LT(Rms(heard, 3 * FRAME + 0.002, 6 * FRAME), 1e-3f);
}

TEST_F(AudioSourceTest, LoopJumpsBackToTheStart)
{
    // A rising ramp makes the jump back visible as a fall to the first value.
    std::vector<float> ramp(At(0.1));
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.8f * static_cast<float>(i) / static_cast<float>(ramp.size());
    auto clip = AudioClip::FromSamples("ramp", ramp, 1, AudioDevice::LOOPBACK_RATE);
    AudioSource* source = Source(clip.get());
    source->SetLoop(true);
    source->Play();
    Step(21); // 0.35 s: three and a half rounds
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.05, 2e-3);

    const auto heard = Heard();
    const size_t period = ramp.size();
    ASSERT_GT(heard.size(), 3 * period + 10);
    // Each round sounds like the first.
    for (size_t round = 1; round < 3; ++round)
        for (size_t i = 10; i < period; i += 97)
            EXPECT_NEAR(heard[round * period + i], heard[i], 1e-3f) << "round " << round << " sample " << i;
    EXPECT_GT(heard[period - 1], heard[period] + 0.3f);
}

struct PitchCase {
    float pitch;
    float expectedHz;
};

class AudioSourcePitch : public AudioSourceTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(AudioSourcePitch, ScalesFrequencyAndSpeed)
{
    const auto [pitch, expectedHz] = GetParam();
    auto clip = Tone(440, 0.5f);
    AudioSource* source = Source(clip.get());
    source->SetPitch(pitch);
    source->Play();
    Step(12); // 0.2 s
    EXPECT_NEAR(source->Time(), 0.2 * pitch, 2e-3);
    const auto heard = Heard();
    EXPECT_NEAR(Frequency(heard, 0.01, 0.19), expectedHz, expectedHz * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Pitches, AudioSourcePitch,
                         testing::Values(PitchCase{1.0f, 440.0f}, PitchCase{2.0f, 880.0f}, PitchCase{0.5f, 220.0f},
                                         PitchCase{1.5f, 660.0f}));

TEST_F(AudioSourceTest, PlaybackTimeSetWhileStoppedIsWherePlayStarts)
{
    // Silent first half, tone in the second: starting at 0.5 s is heard at once.
    std::vector<float> samples = Sine(440, 1.0f);
    std::fill(samples.begin(), samples.begin() + static_cast<long>(At(0.5)), 0.0f);
    auto clip = AudioClip::FromSamples("late", samples, 1, AudioDevice::LOOPBACK_RATE);
    AudioSource* source = Source(clip.get());
    source->SetTime(0.5f);
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    source->Play();
    Step(3);
    EXPECT_NEAR(source->Time(), 0.5 + 3 * FRAME, 1e-3);
    EXPECT_GT(Rms(Heard(), 0, 3 * FRAME), 0.1f);

    // Set while playing: a jump back into the silent half.
    source->SetTime(0.1f);
    Step(3);
    EXPECT_NEAR(source->Time(), 0.1 + 3 * FRAME, 1e-3);
    EXPECT_LT(Rms(Heard(), 3 * FRAME + 0.002, 6 * FRAME), 1e-3f);

    // Out of range values stay inside the clip.
    source->Stop();
    source->SetTime(-1);
    EXPECT_EQ(source->Time(), 0.0f);
    source->SetTime(9);
    EXPECT_FLOAT_EQ(source->Time(), 1.0f);
}

TEST_F(AudioSourceTest, ANewClipStopsTheOldOne)
{
    auto low = Tone(220, 1.0f);
    auto high = Tone(880, 1.0f);
    AudioSource* source = Source(low.get());
    source->Play();
    Step(6);
    source->SetClip(high.get());
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    Step(6);
    const auto heard = Heard();
    EXPECT_NEAR(Frequency(heard, 0.01, 0.09), 220.0f, 3.0f);
    EXPECT_NEAR(Frequency(heard, 0.11, 0.19), 880.0f, 9.0f);
}

TEST_F(AudioSourceTest, ValuesOutsideTheirRangeAreClamped)
{
    AudioSource* source = Source(nullptr);
    source->SetVolume(1.5f);
    EXPECT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-2);
    EXPECT_EQ(source->Volume(), 0.0f);
    source->SetPitch(-1);
    EXPECT_EQ(source->Pitch(), 0.0f);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClip)
{
    AudioSource* source = Source(nullptr);
    source->Play();
    Step(2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0f);
    EXPECT_EQ(Rms(Heard(), 0, 2 * FRAME), 0.0f);
}

TEST_F(AudioSourceTest, AClipThatGoesAwayIsTakenOffItsSource)
{
    auto clip = Tone(440, 1.0f);
    AudioSource* source = Source(clip.get());
    source->Play();
    Step(2);
    clip.reset();
    EXPECT_EQ(source->Clip(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    Step(2);
    source->Play();
    Step(1);
    EXPECT_LT(Rms(Heard(), 2 * FRAME + 0.002, 5 * FRAME), 1e-3f);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingASourceSilencesIt)
{
    auto clip = Tone(440, 1.0f);
    AudioSource* a = Source(clip.get());
    AudioSource* b = Source(clip.get());
    a->Play();
    b->Play();
    Step(2);
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsPlaying());
    world.Destroy(&b->GetObject());
    Step(3);
    EXPECT_GT(Rms(Heard(), 0, 2 * FRAME), 0.1f);
    EXPECT_LT(Rms(Heard(), 3 * FRAME + 0.002, 5 * FRAME), 1e-3f);
}

TEST_F(AudioSourceTest, AuthoredValuesApplyAtCreation)
{
    auto clip = Tone(440, 1.0f);
    SceneObject* object = Make("Authored");
    // Written the way a scene file writes them: fields first, then the creation step.
    AudioSource* source = nullptr;
    {
        World::ActivationBatch batch(world);
        source = object->AddComponent<AudioSource>();
        const TypeInfo& type = AudioSource::StaticType();
        type.FindField("clip")->Get<AudioClip*>(source) = clip.get();
        type.FindField("pitch")->Get<float>(source) = 2.0f;
        type.FindField("volume")->Get<float>(source) = 3.0f;
        type.FindField("loop")->Get<bool>(source) = true;
    }

    EXPECT_EQ(source->Volume(), 1.0f);
    source->Play();
    Step(60); // 1 s at double speed: a looping clip goes round twice
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(Frequency(Heard(), 0.1, 0.4), 880.0f, 9.0f);
}

} // namespace

namespace {
// With nobody capturing the output, frames in which nothing plays mix
// nothing, while a playing source still keeps time with the frames and
// reaches its end when it should.
TEST_F(AudioSourceTest, WithNobodyListeningOnlyFramesWithSoundAreMixed)
{
    AudioDevice& device = AudioDevice::Get();
    device.SetCapture(false);
    auto clip = Tone(440, 0.25f); // 15 frames
    AudioSource* source = Source(clip.get());
    const size_t before = device.MixedFrames();
    Step(5);
    EXPECT_EQ(device.MixedFrames(), before) << "silence that nobody hears";

    source->Play();
    Step(10);
    EXPECT_EQ(device.MixedFrames(), before + At(10 * FRAME));
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 10 * FRAME, 1e-3);
    Step(6);
    EXPECT_FALSE(source->IsPlaying()) << "the clip reached its end in time";
    const size_t ended = device.MixedFrames();
    Step(5);
    EXPECT_EQ(device.MixedFrames(), ended);

    // Someone listens again: every frame is heard, silent or not.
    device.SetCapture(true);
    Step(3);
    EXPECT_EQ(Heard().size(), At(3 * FRAME));
    EXPECT_EQ(device.MixedFrames(), ended + At(3 * FRAME));
}
} // namespace
