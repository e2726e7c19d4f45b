// The sound pool, fades, stops and loop points, stepped frame by frame and,
// where it matters, heard through the loopback device.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/audio/Feedback.h"
#include "game/audio/SoundManagerConfig.h"
#include "support/SoundFixture.h"

using namespace engine;
using namespace audioprobe;
using nlohmann::json;

namespace {

// Finds the pool entry a handle plays on by comparing the entries themselves, or gives -1 if the
// pool doesn't hold it. It works for completed handles too, as they still point to the entry they
// used.
int EntryIndex(const SoundManager& manager, const std::shared_ptr<SoundHandle>& handle)
{
    const auto& pool = manager.GetSources();
    const auto it = std::find(pool.begin(), pool.end(), handle->GetSource());
    return it == pool.end() ? -1 : static_cast<int>(it - pool.begin());
}

// ---------------------------------------------------------------- the pool

struct PoolCase {
    const char* name;
    // Sources in the pool at the start; a negative count is taken as 0.
    int baseCount;
    // Size at which the pool stops growing and takes over the oldest sound instead; 0 means no
    // limit.
    int upperLimit;
    std::vector<int> entries; // the entry each sound takes, in start order
    size_t poolSize;
    int endedEarly; // sounds that gave their source up to a newer one
};

class SoundPool : public SoundTest, public testing::WithParamInterface<PoolCase> {};

// Starts as many sounds as the row has entries without stepping in between, then checks which
// source each one got and which sounds had to end for it.
TEST_P(SoundPool, EntriesTakenBySoundsStartedInOneFrame)
{
    const PoolCase& c = GetParam();
    WriteConfig(c.baseCount, c.upperLimit);
    SoundManager* manager = StartManager();
    // The limit doesn't cut the starting size: a base count of 3 with a limit of 2 still makes
    // three sources.
    ASSERT_EQ(manager->GetSources().size(), static_cast<size_t>(std::max(c.baseCount, 0)));
    SoundAsset* sound = ToneSound("long", 2.0f);

    std::vector<std::shared_ptr<SoundHandle>> handles;
    std::vector<int> completions(c.entries.size(), 0);
    std::vector<int> taken;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        handles.push_back(SoundManager::PlayOnce(sound));
        // The index is captured by value, so each callback counts for its own sound after the loop
        // has moved on.
        handles.back()->completed.Subscribe([&completions, i] { ++completions[i]; });
        // The entry is noted right after the start, before a later sound can take it over.
        taken.push_back(EntryIndex(*manager, handles.back()));
    }
    EXPECT_EQ(taken, c.entries);
    EXPECT_EQ(manager->GetSources().size(), c.poolSize);
    // Ten frames are about 0.17 s of a 2 s clip, so a sound that is complete by now was taken over
    // and did not run out.
    Step(10);

    int ended = 0;
    for (size_t i = 0; i < handles.size(); ++i) {
        ended += handles[i]->IsComplete() ? 1 : 0;
        EXPECT_LE(completions[i], 1) << "sound " << i;
        // Completion has to be announced exactly once for the ended sounds and not at all for
        // those still playing.
        EXPECT_EQ(completions[i], handles[i]->IsComplete() ? 1 : 0) << "sound " << i;
    }
    EXPECT_EQ(ended, c.endedEarly);
    // The oldest sounds are the ones that ended; every later one still plays.
    for (size_t i = static_cast<size_t>(c.endedEarly); i < handles.size(); ++i) {
        EXPECT_FALSE(handles[i]->IsComplete()) << "sound " << i;
        EXPECT_TRUE(SourceOf(handles[i])->IsPlaying()) << "sound " << i;
    }
    EXPECT_EQ(manager->GetCurrentHandles().size(), handles.size() - static_cast<size_t>(c.endedEarly));
}

// With base 1 and limit 2, the first sound takes entry 0 and the second grows the pool to entry 1.
// The third and fourth find it full and take entries 0 and 1 from the two oldest, so two sounds
// end early.
INSTANTIATE_TEST_SUITE_P(
    Configurations, SoundPool,
    testing::Values(PoolCase{"growsPastTheBaseCount", 2, 0, {0, 1, 2}, 3, 0},
                    PoolCase{"startsEmpty", 0, 0, {0}, 1, 0},
                    PoolCase{"negativeBaseCountMakesNone", -3, 0, {0, 1}, 2, 0},
                    PoolCase{"growsBelowTheLimit", 1, 10, {0, 1, 2, 3}, 4, 0},
                    PoolCase{"atTheLimitTakesTheOldest", 1, 2, {0, 1, 0, 1}, 2, 2},
                    PoolCase{"limitBelowTheBaseCount", 3, 2, {0, 1, 2, 0}, 3, 1}),
    [](const testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, AFinishedSoundFreesItsEntryForTheNextOne)
{
    WriteConfig(2, 0);
    SoundManager* manager = StartManager();
    // The fade-out is longer than the clip on purpose: a sound that reaches its natural end must
    // complete without waiting for it.
    SoundAsset* shortSound = ToneSound("short", 0.1f, {{"fadeOut", 0.5}});
    SoundAsset* longSound = ToneSound("long", 2.0f);
    auto first = SoundManager::PlayOnce(shortSound);
    auto second = SoundManager::PlayOnce(longSound);
    auto third = SoundManager::PlayOnce(longSound);
    // Both base entries are busy, so this sound grows the pool to a third one.
    EXPECT_EQ(EntryIndex(*manager, third), 2);
    int completions = 0;
    first->completed.Subscribe([&] { ++completions; });

    Step(8); // 0.13 s: the short clip has ended, without a fade
    EXPECT_TRUE(first->IsComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(first->GetSource()->locked);
    EXPECT_EQ(SourceOf(first)->Volume(), 0.0f);
    // The finished handle is gone from the list, and the rest keep their start order.
    EXPECT_EQ(manager->GetCurrentHandles(), (std::vector<std::shared_ptr<SoundHandle>>{second, third}));

    // A free entry is used before the pool grows: the sound gets entry 0 and the pool stays at
    // three.
    auto fourth = SoundManager::PlayOnce(longSound);
    EXPECT_EQ(EntryIndex(*manager, fourth), 0);
    EXPECT_TRUE(fourth->GetSource()->locked);
    EXPECT_EQ(fourth->GetSource()->currentClip, longSound->SoundData().AudioClip());
    EXPECT_EQ(manager->GetSources().size(), 3u);
    // The new sound runs on the first one's old entry, which must not announce the first one's
    // completion again.
    Step(30);
    EXPECT_EQ(completions, 1);
}

// The sources the pool may grow by wait on the container from the start; the
// pool takes them in order as it grows, each as fresh as a new one would be,
// and the first sounds go out on the idle handles made with them.
TEST_F(SoundTest, ThePoolGrowsIntoSourcesAndHandlesMadeUpFront)
{
    WriteConfig(1, 3);
    SoundManager* manager = StartManager();
    // Raw pointers in container order, kept to show that growing takes these very sources instead
    // of adding new ones.
    std::vector<AudioSource*> made;
    manager->GetOneShotsContainer()->GetComponents<AudioSource>(made);
    ASSERT_EQ(made.size(), 3u) << "the base source and the two the pool may grow by";
    ASSERT_EQ(manager->GetSources().size(), 1u);

    // Pitch and volume differ between the two sounds, so a source still carrying another sound's
    // values would be noticed.
    SoundAsset* low = ToneSound("low", 2.0f, {{"volume", 0.4}, {"pitch", 0.5}});
    SoundAsset* high = ToneSound("high", 2.0f, {{"volume", 0.8}, {"pitch", 1.5}});
    std::vector<std::shared_ptr<SoundHandle>> handles;
    for (SoundAsset* sound : {low, high, low})
        handles.push_back(SoundManager::PlayOnce(sound));
    ASSERT_EQ(manager->GetSources().size(), 3u);
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(manager->GetSources()[i]->source.Get(), made[i]) << "entry " << i;
        EXPECT_EQ(SourceOf(handles[i]), made[i]);
        EXPECT_FALSE(handles[i]->IsComplete());
        EXPECT_FALSE(handles[i]->StopRequested());
        EXPECT_EQ(handles[i]->completed.Count(), 0u);
    }
    // Playing the same asset twice still gives two separate handles.
    EXPECT_NE(handles[0], handles[2]);
    Step(2);
    EXPECT_EQ(made[1]->Pitch(), 1.5f);
    EXPECT_NEAR(made[1]->Volume(), 0.8f, 1e-6f);
    EXPECT_EQ(made[2]->Pitch(), 0.5f);
    EXPECT_NEAR(made[2]->Volume(), 0.4f, 1e-6f);
    for (AudioSource* source : made)
        EXPECT_TRUE(source->IsPlaying());

    // At the limit the oldest sound gives its source up, as before.
    auto fourth = SoundManager::PlayOnce(high);
    EXPECT_TRUE(handles[0]->IsComplete());
    EXPECT_EQ(SourceOf(fourth), made[0]);
    EXPECT_EQ(manager->GetSources().size(), 3u);
    // The list is emptied first, so the count below covers just what the container holds now.
    made.clear();
    manager->GetOneShotsContainer()->GetComponents<AudioSource>(made);
    EXPECT_EQ(made.size(), 3u) << "no source beyond the limit is made";
}

// Finished handles that no one holds are handed out again: a reused one must
// start clean (not stopped, not complete, none of the old subscribers, the new
// sound's values), and one a caller still holds is never reused under it.
TEST_F(SoundTest, AReusedHandleStartsCleanAndAHeldOneIsNeverReused)
{
    WriteConfig(2, 0);
    SoundManager* manager = StartManager();
    // The 0.5 s fade-out takes 30 frames, so the 40 stepped below are enough for both stopped
    // sounds to complete.
    SoundAsset* quiet = ToneSound("quiet", 2.0f, {{"volume", 0.3}, {"pitch", 0.5}, {"fadeOut", 0.5}});
    SoundAsset* loud = ToneSound("loud", 2.0f, {{"volume", 0.9}, {"pitch", 1.5}});

    auto held = SoundManager::PlayOnce(quiet);
    auto first = SoundManager::PlayOnce(quiet);
    int oldCompletions = 0;
    first->completed.Subscribe([&] { ++oldCompletions; });
    first->Stop();
    held->Stop();
    Step(40); // both faded out and completed
    ASSERT_TRUE(first->IsComplete());
    ASSERT_TRUE(held->IsComplete());
    ASSERT_EQ(oldCompletions, 1);
    // The address is kept only for comparison. Releasing the shared pointer on the next line drops
    // the test's last hold on the handle and makes it available for reuse.
    const SoundHandle* dropped = first.get();
    first.reset();

    auto next = SoundManager::PlayOnce(loud);
    EXPECT_EQ(next.get(), dropped) << "the finished, dropped handle is reused";
    // The held handle finished in the same way. What keeps it from being reused is the reference
    // this test still has.
    EXPECT_NE(next.get(), held.get());
    EXPECT_TRUE(held->IsComplete()) << "a held handle keeps meaning its own sound";
    EXPECT_FALSE(next->IsComplete());
    EXPECT_FALSE(next->StopRequested());
    EXPECT_TRUE(next->GetSource()->locked);
    EXPECT_EQ(next->completed.Count(), 0u);
    Step(2);
    EXPECT_FALSE(next->IsComplete()) << "the stop asked of the handle's last sound is not carried over";
    EXPECT_EQ(SourceOf(next)->Pitch(), 1.5f);
    EXPECT_NEAR(SourceOf(next)->Volume(), 0.9f, 1e-6f);
    EXPECT_EQ(manager->GetCurrentHandles(), (std::vector<std::shared_ptr<SoundHandle>>{next}));

    int newCompletions = 0;
    next->completed.Subscribe([&] { ++newCompletions; });
    // This sound has no fade-out, so two frames are enough for it to complete.
    next->Stop();
    Step(2);
    EXPECT_TRUE(next->IsComplete());
    EXPECT_EQ(newCompletions, 1);
    EXPECT_EQ(oldCompletions, 1) << "the old subscriber is not called for the new sound";
}

TEST_F(SoundTest, ASoundTakenOverAtTheLimitIsSilencedAndTheNewOneIsHeard)
{
    // One source and a limit of one force the second sound to take over the first.
    WriteConfig(1, 1);
    StartManager();
    // Capture is on before the first step, so frames map directly to the times used below: six
    // frames are 0.1 s.
    AudioDevice::Get().SetCapture(true);
    Clip("low", 2.0f, 220);
    Clip("high", 2.0f, 880);
    SoundAsset* low = Sound("low", {{"audioClip", {{"asset", "Clips/low"}}}, {"fadeOut", 1.0}});
    SoundAsset* high = Sound("high", {{"audioClip", {{"asset", "Clips/high"}}}});
    auto first = SoundManager::PlayOnce(low);
    Step(6);
    auto second = SoundManager::PlayOnce(high);
    EXPECT_EQ(first->GetSource(), second->GetSource());
    // Taken over at once: no fade-out, even though the sound has one.
    EXPECT_TRUE(first->IsComplete());
    Step(6);
    EXPECT_FALSE(second->IsComplete());
    const auto heard = Heard();
    // The change of sound falls at 0.1 s. Both windows keep clear of it, so each holds a single
    // tone: 220 Hz before and 880 Hz after.
    EXPECT_NEAR(Frequency(heard, 0.01, 0.09), 220.0f, 3.0f);
    EXPECT_NEAR(Frequency(heard, 0.13, 0.19), 880.0f, 9.0f);
}

TEST_F(SoundTest, ASoundStartedByOneThatWasTakenOverGetsASourceOfItsOwn)
{
    WriteConfig(1, 1);
    SoundManager* manager = StartManager();
    SoundAsset* sound = ToneSound("long", 2.0f);
    auto first = SoundManager::PlayOnce(sound);
    std::shared_ptr<SoundHandle> fromCallback;
    // This runs inside the second PlayOnce below, while that call is still taking the source from
    // the first sound. The nested sound gets no subscriber of its own, so the chain ends there.
    first->completed.Subscribe([&] { fromCallback = SoundManager::PlayOnce(sound); });
    auto second = SoundManager::PlayOnce(sound);

    // The callback must have run before the outer PlayOnce returned, as no frame has been stepped.
    ASSERT_NE(fromCallback, nullptr);
    // Never two sounds on one source: the newest one took it last.
    EXPECT_TRUE(fromCallback->IsComplete());
    EXPECT_FALSE(second->IsComplete());
    // Of the three sounds started, just the outer one is left. The nested one was started and
    // ended within the same call.
    EXPECT_EQ(manager->GetCurrentHandles(), (std::vector<std::shared_ptr<SoundHandle>>{second}));
    EXPECT_EQ(manager->GetSources().size(), 1u);
    EXPECT_TRUE(second->GetSource()->locked);
    Step(3);
    EXPECT_FALSE(second->IsComplete());
    EXPECT_TRUE(SourceOf(second)->IsPlaying());
}

TEST_F(SoundTest, MissingConfigurationStartsWithAnEmptyPoolThatStillGrows)
{
    // No configuration is written before the start, so the manager has to report that and carry on
    // with no sources.
    SoundManager* manager = StartManager();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not load configuration of type `SoundManagerConfig`"));
    EXPECT_TRUE(manager->GetSources().empty());
    ASSERT_NE(manager->GetOneShotsContainer(), nullptr);

    auto handle = SoundManager::PlayOnce(ToneSound("beep", 0.5f));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(manager->GetSources().size(), 1u);
    EXPECT_TRUE(SourceOf(handle)->IsPlaying());
}

TEST_F(SoundTest, PoolLivesOnTheOneShotsChildAndOutlivesTheScene)
{
    WriteConfig(2, 0);
    SoundManager* manager = StartManager();
    SceneObject* container = manager->GetOneShotsContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Name(), "One Shots");
    // The container hangs below the manager, so it shares the manager's life and not that of the
    // active scene.
    EXPECT_EQ(container->GetTransform().Parent(), &manager->GetTransform());
    for (const auto& entry : manager->GetSources())
        EXPECT_EQ(&entry->source->GetObject(), container) << "a pooled source is not on the sources' container";

    auto handle = SoundManager::PlayOnce(ToneSound("beep", 0.5f));
    Step(3);
    // The sound has played for 3 frames when its scene goes away. It must still be heard at 6
    // frames (0.1 s) and end by itself within 36 (0.6 s), as the clip lasts 0.5 s.
    world.UnloadSceneImmediate(world.ActiveScene());
    Step(3);
    EXPECT_TRUE(SourceOf(handle)->IsPlaying());
    Step(30);
    EXPECT_TRUE(handle->IsComplete());
}

TEST_F(SoundTest, PlayOnceWithoutAManagerOrAnAssetPlaysNothing)
{
    // The cast says which form of PlayOnce is meant, as there is one for clips too. With neither a
    // manager nor an asset, the missing manager is what gets reported.
    EXPECT_EQ(SoundManager::PlayOnce(static_cast<const SoundAsset*>(nullptr)), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "there is no sound manager"));
    WriteConfig(1, 0);
    SoundManager* manager = StartManager();
    EXPECT_EQ(SoundManager::PlayOnce(static_cast<const SoundAsset*>(nullptr)), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no sound asset"));
    // The refused call must not leave the pool's one entry reserved.
    EXPECT_FALSE(manager->GetSources()[0]->locked);
}

// Content leaves sound slots empty; the game's feedback call is quiet about
// it, where the manager's own call reports it.
TEST_F(SoundTest, FeedbackPlaysNothingForAnEmptySlotWithoutAnError)
{
    WriteConfig(1, 0);
    // A manager is running, so the empty slot is the one thing left that could be reported.
    SoundManager* manager = StartManager();
    Feedback::Play(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "an empty sound slot is not an error at the call site";
    EXPECT_FALSE(manager->GetSources()[0]->locked);
}

TEST_F(SoundTest, ASoundWithoutAClipCompletesAtOnce)
{
    WriteConfig(1, 0);
    SoundManager* manager = StartManager();
    // An asset without a clip is no error: the caller gets a real handle, but it is already
    // complete when PlayOnce returns, before any frame is stepped.
    auto handle = SoundManager::PlayOnce(Sound("silent", json::object()));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->IsComplete());
    EXPECT_TRUE(manager->GetCurrentHandles().empty());
    // The entry is free again at once, so a silent sound doesn't use up the pool.
    EXPECT_FALSE(manager->GetSources()[0]->locked);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(SoundTest, TheClipFormPlaysTheGivenValuesWithoutLoopPoints)
{
    WriteConfig(1, 0);
    StartManager();
    AudioClip* clip = Clip("beep", 0.5f);
    SoundManager::GlobalVolume = 0.5f;
    // The values after the clip are pitch, volume, fade-in and fade-out, with -1 for no fade.
    auto handle = SoundManager::PlayOnce(clip, 2.0f, 0.8f, -1.0f, -1.0f);
    ASSERT_NE(handle, nullptr);
    AudioSource* source = SourceOf(handle);
    EXPECT_EQ(source->Clip(), clip);
    EXPECT_EQ(source->Pitch(), 2.0f);
    // The given volume is scaled by the global one: 0.8 * 0.5 = 0.4. It is on the source before
    // the first step.
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f);
    // At pitch 2 the clip lasts 0.25 s, which is 15 frames; the sixteenth takes it past the end.
    Step(16); // 0.5 s of clip at double speed
    EXPECT_TRUE(handle->IsComplete());
}
#pragma GCC diagnostic pop

// ---------------------------------------------------------------- fades

struct FadeInCase {
    const char* name;
    // Both a negative value and 0 start the sound at its full volume.
    float fadeIn;
    json curve; // null: the default straight line
    // The expected share of the target volume for a progress of 0..1, worked out apart from the
    // curve code under test.
    float (*shape)(float progress);
};

float Straight(float p) { return p; }
float Smooth(float p) { return p * p * (3 - 2 * p); }

class SoundFadeIn : public SoundTest, public testing::WithParamInterface<FadeInCase> {};

TEST_P(SoundFadeIn, VolumeFollowsTheCurveFromSilenceToTheTarget)
{
    const FadeInCase& c = GetParam();
    WriteConfig(1, 0);
    StartManager();
    json fields = {{"volume", 0.8}, {"fadeIn", c.fadeIn}};
    // Left out when null, so the asset keeps its default curve.
    if (!c.curve.is_null())
        fields["fadeSignature"] = c.curve;
    SoundAsset* sound = ToneSound("tone", 2.0f, fields);
    SoundManager::GlobalVolume = 0.5f;
    Step(); // so that the frame time is one frame's
    auto handle = SoundManager::PlayOnce(sound);
    SoundManager::GlobalVolume = 1.0f; // read once, when the sound starts
    AudioSource* source = SourceOf(handle);
    // The asset's 0.8 times the global volume of 0.5 that was set when the sound started. Were the
    // later 1.0 picked up, the level would head for 0.8.
    const float target = 0.4f;

    // The first change is made in the frame the fade starts, then one a frame.
    for (int frame = 0; frame <= 40; ++frame) {
        // A 0.5 s fade takes 30 frames: frame 0 is already at 1/30 of the way and frame 29 at the
        // target. The frames up to 40 check that the volume then stays there.
        const float progress = c.fadeIn < 0 ? 1.0f : std::min(1.0f, static_cast<float>((frame + 1) * FRAME / c.fadeIn));
        const float expected = c.fadeIn <= 0 ? target : target * c.shape(progress);
        EXPECT_NEAR(source->Volume(), expected, 1e-4f) << "frame " << frame;
        Step();
    }
    EXPECT_FALSE(handle->IsComplete());
}

// In clampedOvershoot the tangents of 2 make a straight line from 0 to 2. The factor reaches 1
// halfway through the fade, after 0.25 s, and is held there.
INSTANTIATE_TEST_SUITE_P(
    Fades, SoundFadeIn,
    testing::Values(FadeInCase{"none", -1.0f, nullptr, Straight}, FadeInCase{"zero", 0.0f, nullptr, Straight},
                    FadeInCase{"straight", 0.5f, nullptr, Straight},
                    FadeInCase{"eased", 0.25f,
                               json{{"keys",
                                     {{{"time", 0}, {"value", 0}, {"inTangent", 0}, {"outTangent", 0}},
                                      {{"time", 1}, {"value", 1}, {"inTangent", 0}, {"outTangent", 0}}}}},
                               Smooth},
                    // Keys listed out of order, and a curve that overshoots: the factor stays in 0..1.
                    FadeInCase{"clampedOvershoot", 0.5f,
                               json{{"keys",
                                     {{{"time", 1}, {"value", 2}, {"inTangent", 2}, {"outTangent", 2}},
                                      {{"time", 0}, {"value", 0}, {"inTangent", 2}, {"outTangent", 2}}}}},
                               [](float p) { return std::min(1.0f, 2 * p); }}),
    [](const testing::TestParamInfo<FadeInCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, AFadeInIsHeardRising)
{
    WriteConfig(1, 0);
    StartManager();
    AudioDevice::Get().SetCapture(true);
    SoundManager::PlayOnce(ToneSound("tone", 2.0f, {{"fadeIn", 0.5}}));
    Step(36);
    const auto heard = Heard();
    // Measured after the 0.5 s fade has ended. Dividing by this level makes the shares below
    // independent of how loud the tone itself is.
    const float full = Rms(heard, 0.52, 0.6);
    ASSERT_GT(full, 0.1f);
    for (int i = 0; i < 5; ++i) {
        // The middle of each tenth of the ramp sits at its share of the full level.
        const float level = Rms(heard, i * 0.1, (i + 1) * 0.1) / full;
        // The first window rises from 0 to 0.2 of the full level. Its RMS is about 0.115 against
        // the expected middle of 0.1, and the tolerance leaves room for that difference.
        EXPECT_NEAR(level, (i * 0.1f + 0.05f) / 0.5f, 0.06f) << "tenth " << i;
    }
}

struct StopCase {
    const char* name;
    // Negative means no fade. 0 is a fade that is over within its first frame, so it completes one
    // frame later than none.
    float fadeOut;
    int framesToComplete; // counted from the frame after Stop
};

class SoundStop : public SoundTest, public testing::WithParamInterface<StopCase> {};

// Steps through the fade frame by frame, then checks that completion silences the source, frees
// its entry and is announced once.
TEST_P(SoundStop, FadesOutFromTheCurrentVolumeThenCompletesOnce)
{
    const StopCase& c = GetParam();
    WriteConfig(1, 0);
    SoundManager* manager = StartManager();
    auto handle = SoundManager::PlayOnce(ToneSound("tone", 5.0f, {{"volume", 0.6}, {"fadeOut", c.fadeOut}}));
    int completions = 0;
    handle->completed.Subscribe([&] { ++completions; });
    AudioSource* source = SourceOf(handle);
    // No fade-in is set, so the volume is a steady 0.6 when the stop comes.
    Step(3);
    handle->Stop();
    // Stop only records the request; the fade and the completion follow in later frames.
    EXPECT_TRUE(handle->StopRequested());

    // Covers the frames before the completing one, so the body is skipped when there is no fade.
    for (int frame = 1; frame < c.framesToComplete; ++frame) {
        Step();
        EXPECT_FALSE(handle->IsComplete()) << "frame " << frame;
        // For the 0.5 s fade, frame 15 is halfway and gives 0.3. Frame 30 reaches silence with the
        // handle still not complete; that follows in frame 31.
        const float progress = std::min(1.0f, static_cast<float>(frame * FRAME / c.fadeOut));
        EXPECT_NEAR(source->Volume(), 0.6f * (1 - progress), 1e-4f) << "frame " << frame;
    }
    Step();
    EXPECT_TRUE(handle->IsComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(source->Volume(), 0.0f);
    EXPECT_TRUE(manager->GetCurrentHandles().empty());
    EXPECT_FALSE(handle->GetSource()->locked);
    // The source is left playing, silent, for the next sound to take.
    EXPECT_TRUE(source->IsPlaying());
    // A stop on a completed sound must have no effect, above all no second completion.
    handle->Stop();
    Step(5);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Fades, SoundStop,
                         testing::Values(StopCase{"none", -1.0f, 1}, StopCase{"zero", 0.0f, 2},
                                         StopCase{"halfASecond", 0.5f, 31}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, AStopIsHeardFadingOut)
{
    WriteConfig(1, 0);
    StartManager();
    AudioDevice::Get().SetCapture(true);
    auto handle = SoundManager::PlayOnce(ToneSound("tone", 5.0f, {{"fadeOut", 0.5}}));
    // Twelve frames are 0.2 s, which leaves a steady stretch before the stop to measure the full
    // level from.
    Step(12);
    handle->Stop();
    Step(40);
    const auto heard = Heard();
    // Stopped at 0.2 s; the fade runs from the next frame for 0.5 s.
    const float full = Rms(heard, 0.1, 0.2);
    ASSERT_GT(full, 0.1f);
    float previous = 1.0f;
    for (int i = 0; i < 5; ++i) {
        const double from = 0.22 + i * 0.1;
        const float level = Rms(heard, from, from + 0.1) / full;
        EXPECT_LT(level, previous - 0.1f) << "tenth " << i;
        // 0.2167 s is frame 13, where the fade begins. The first window's middle is 0.27 s, so
        // about 0.89 of the level should be left; the last one's is 0.67 s, leaving about 0.09.
        EXPECT_NEAR(level, 1.0f - static_cast<float>(from + 0.05 - 0.2167) / 0.5f, 0.06f) << "tenth " << i;
        previous = level;
    }
    // The fade is over at about 0.717 s, and the 52 frames stepped reach 0.867 s, so the whole
    // window lies in the silence after it.
    EXPECT_LT(Rms(heard, 0.72, 0.85), 1e-3f);
}

TEST_F(SoundTest, AStopDuringTheFadeInWaitsForTheFadeInToEnd)
{
    WriteConfig(1, 0);
    StartManager();
    Step();
    auto handle = SoundManager::PlayOnce(ToneSound("tone", 5.0f, {{"fadeIn", 0.5}, {"fadeOut", -1}}));
    AudioSource* source = SourceOf(handle);
    Step(5);
    handle->Stop();
    // 25 of the fade-in's 30 frames have passed since the start. The volume has gone on rising to
    // about 0.87 in spite of the stop.
    Step(20);
    EXPECT_FALSE(handle->IsComplete());
    EXPECT_GT(source->Volume(), 0.8f);
    // The fade-in ends within these frames. With no fade-out set, the pending stop then completes
    // the sound straight away.
    Step(6);
    EXPECT_TRUE(handle->IsComplete());
    EXPECT_EQ(source->Volume(), 0.0f);
}

// ---------------------------------------------------------------- loop points

TEST_F(SoundTest, LoopPointsRepeatTheMiddleUntilStopped)
{
    WriteConfig(1, 0);
    StartManager();
    // The sound plays from 0 to 3 s, then jumps back to 1 s, so a round after the first takes
    // about 2 s.
    auto handle = SoundManager::PlayOnce(ToneSound(
        "long", 5.0f, {{"volume", 0.5}, {"useLoopPoints", true}, {"loopPoints", {1.0, 3.0, 0.0, 0.0}}}));
    AudioSource* source = SourceOf(handle);

    float latest = 0;
    // Starts beyond the 5 s clip, so the first wrap replaces it.
    float afterWrap = 10;
    int wraps = 0;
    bool dipped = false;
    float previousTime = 0;
    for (int frame = 0; frame < 450; ++frame) { // 7.5 s: three rounds
        Step();
        const float t = source->Time();
        latest = std::max(latest, t);
        // A play position that moves backwards can only be a jump to the loop start.
        if (t < previousTime) {
            ++wraps;
            afterWrap = std::min(afterWrap, t);
            EXPECT_FLOAT_EQ(source->Volume(), 0.5f) << "straight back to the full volume";
        }
        // The volume is lowered for a moment once the loop end is passed, just before the jump
        // back.
        if (t >= 3.0f && source->Volume() < 0.5f)
            dipped = true;
        previousTime = t;
    }
    // The jumps come at about 3, 5 and 7 s; the next would be near 9 s, after the 7.5 s stepped
    // here.
    EXPECT_EQ(wraps, 3);
    EXPECT_TRUE(dipped);
    // It passes 3 s by at most the 0.02 s dip and a frame.
    EXPECT_LT(latest, 3.0f + 0.02f + 2 * FRAME);
    EXPECT_NEAR(afterWrap, 1.0f, FRAME + 1e-3);
    EXPECT_FALSE(handle->IsComplete());
    // The source's own loop flag stays off, as it would repeat the whole clip and not just the
    // part between the points.
    EXPECT_FALSE(source->Loop());

    // A stop has to break the loop; otherwise the sound would go on for good.
    handle->Stop();
    Step(3);
    EXPECT_TRUE(handle->IsComplete());
}

TEST_F(SoundTest, ALoopEndPastTheClipLetsTheSoundEndNormally)
{
    WriteConfig(1, 0);
    StartManager();
    // The loop end of 2 s lies past the 1 s clip, so the position can't reach it and the jump back
    // doesn't happen.
    auto handle = SoundManager::PlayOnce(
        ToneSound("short", 1.0f, {{"useLoopPoints", true}, {"loopPoints", {0.2, 2.0, 0.0, 0.0}}}));
    int completions = 0;
    handle->completed.Subscribe([&] { ++completions; });
    // 58 frames are 0.97 s, just short of the clip's end; five more make 1.05 s.
    Step(58);
    EXPECT_FALSE(handle->IsComplete());
    Step(5);
    EXPECT_TRUE(handle->IsComplete());
    EXPECT_EQ(completions, 1);
}

// ---------------------------------------------------------------- pitch

struct NoteCase {
    int noteDelta;
    float pitch;
};

// Needs no sound fixture, as the pitch is worked out by a static call without a manager.
class NotePitch : public testing::TestWithParam<NoteCase> {};

TEST_P(NotePitch, IsOneSemitoneRatioPerNote)
{
    EXPECT_NEAR(SoundManager::GetNotePitch(GetParam().noteDelta), GetParam().pitch, 1e-5f);
}

// The values are powers of 1.05946, the semitone ratio rounded to five decimals. An octave up
// therefore gives 1.99993 and not 2, and the tolerance of 1e-5 is tight enough to tell the two
// apart.
INSTANTIATE_TEST_SUITE_P(Notes, NotePitch,
                         testing::Values(NoteCase{0, 1.0f}, NoteCase{12, 1.99993f}, NoteCase{-12, 0.50002f},
                                         NoteCase{7, 1.49828f}, NoteCase{1, 1.05946f}));

TEST_F(SoundTest, ThePitchIsGivenToTheSourceAndHeard)
{
    WriteConfig(1, 0);
    StartManager();
    AudioDevice::Get().SetCapture(true);
    // Twelve notes up nearly double the playback speed, so a tone of about 440 Hz should be heard
    // at about 880 Hz.
    SoundManager::PlayOnce(ToneSound("tone", 1.0f, {{"pitch", SoundManager::GetNotePitch(12)}}));
    Step(12);
    // The window stays inside the 0.2 s stepped, and the tolerance is about one percent, far less
    // than a semitone.
    EXPECT_NEAR(Frequency(Heard(), 0.01, 0.19), 880.0f, 9.0f);
}

} // namespace
