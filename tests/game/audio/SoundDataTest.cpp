// Sound data as authored: its defaults, and what validation corrects or warns about.

#include <gtest/gtest.h>

#include "engine/core/FieldCodec.h"
#include "game/audio/SoundAssetManager.h"
#include "game/audio/SoundManagerConfig.h"
#include "game/core/Korvo/DependencyManager.h"
#include "support/SoundFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// One row of the fade table. The name becomes the suffix of the generated test, so it has to be
// unique and made of letters and digits.
struct ValidateCase {
    const char* name;
    float clipLength; // 0: no clip
    // A negative fade means none and counts as zero seconds, not as a negative length.
    float fadeIn, fadeOut;
    bool warns;
};

class SoundDataValidate : public SoundTest, public testing::WithParamInterface<ValidateCase> {};

TEST_P(SoundDataValidate, WarnsWhenTheFadesDoNotFitTheClip)
{
    const ValidateCase& c = GetParam();
    // Length 0 stands for a sound without a clip, so no clip is made and the constructor gets
    // null.
    AudioClip* clip = c.clipLength > 0 ? Clip("clip", c.clipLength) : nullptr;
    // Pitch and volume are already in range here, so the fades are what decides whether Validate
    // has something to report.
    SoundData data(clip, 1, 1, c.fadeIn, c.fadeOut, false, {});
    data.Validate();
    EXPECT_EQ(log.Count(LogLevel::Warning, SoundData::SHORT_CLIP_WARNING), c.warns ? 1 : 0);
    // Counting warnings of every text as well shows that Validate logs nothing besides the
    // short-clip warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1 : 0);
}

// The limit itself warns: 0.5 + 0.5 fills a 1.0 s clip and is reported, while 0.25 + 0.5 = 0.75 is
// not. If -1 were added as a number, fadeOutAloneTooLong would come to -0.5 and slip through.
INSTANTIATE_TEST_SUITE_P(
    Clips, SoundDataValidate,
    testing::Values(ValidateCase{"fadesFillTheClip", 1.0f, 0.5f, 0.5f, true},
                    ValidateCase{"fadesShorterThanTheClip", 1.0f, 0.25f, 0.5f, false},
                    ValidateCase{"noFades", 1.0f, -1.0f, -1.0f, false},
                    ValidateCase{"noFadesOnATinyClip", 0.01f, -1.0f, -1.0f, false},
                    ValidateCase{"fadesLongerThanTheClip", 0.2f, 0.3f, 0.1f, true},
                    // "None" takes no time: a fade-out alone longer than the clip still warns.
                    ValidateCase{"fadeOutAloneTooLong", 0.4f, -1.0f, 0.5f, true},
                    ValidateCase{"fadeInAloneFits", 0.4f, 0.3f, -1.0f, false},
                    ValidateCase{"noClipNeverWarns", 0.0f, 5.0f, 5.0f, false}),
    [](const testing::TestParamInfo<ValidateCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, ValidateBringsValuesIntoRangeAndRecordsTheClipLength)
{
    AudioClip* clip = Clip("clip", 2.5f);
    // The arguments after the clip are pitch, volume, fade-in, fade-out, the loop flag and the
    // loop points. Volume 1.5, both negative fades and the 9 in w are the values that have to
    // change.
    SoundData data(clip, 1.2f, 1.5f, -0.3f, -7.0f, true, Vec4(1, 2, 0.5f, 9));
    data.Validate();
    EXPECT_EQ(data.Volume(), 1.0f);
    EXPECT_EQ(data.FadeIn(), -1.0f);
    EXPECT_EQ(data.FadeOut(), -1.0f);
    // Only w is overwritten, with the clip's length. The other three loop values stay as authored,
    // even though z is smaller than x and y.
    EXPECT_EQ(data.LoopPoints(), Vec4(1, 2, 0.5f, 2.5f));
    EXPECT_EQ(data.Pitch(), 1.2f);
    EXPECT_TRUE(data.UseLoopPoints());

    // Without a clip the recorded length is 0, not the authored 6. A fade of 0 is kept apart from
    // "none": it stays 0 and is not turned into -1.
    SoundData quiet(nullptr, 1, -0.5f, 0, 0, false, Vec4(3, 4, 5, 6));
    quiet.Validate();
    EXPECT_EQ(quiet.Volume(), 0.0f);
    EXPECT_EQ(quiet.FadeIn(), 0.0f);
    EXPECT_EQ(quiet.LoopPoints(), Vec4(3, 4, 5, 0));
}

TEST_F(SoundTest, ResetRestoresTheDefaultsButKeepsTheClip)
{
    AudioClip* clip = Clip("clip", 1.0f);
    SoundData data(clip, 2, 0.3f, 0.1f, 0.2f, true, Vec4(1, 2, 3, 4));
    data.Reset();
    const SoundData defaults;
    EXPECT_EQ(data.AudioClip(), clip);
    // The same checks run on a default-constructed object, so Reset and the member defaults can't
    // drift apart unnoticed.
    for (const SoundData* d : std::initializer_list<const SoundData*>{&data, &defaults}) {
        SCOPED_TRACE(d == &data ? "the read asset" : "the defaults");
        EXPECT_EQ(d->Pitch(), 1.0f);
        EXPECT_EQ(d->Volume(), 1.0f);
        EXPECT_EQ(d->FadeIn(), -1.0f);
        EXPECT_EQ(d->FadeOut(), -1.0f);
        EXPECT_FALSE(d->UseLoopPoints());
        EXPECT_EQ(d->LoopPoints(), Vec4());
        // The default curve is the straight line from 0 to 1. Outside that range it holds its end
        // values: -1 gives 0 and 2 gives 1.
        EXPECT_FLOAT_EQ(d->FadeSignature().Evaluate(0.3f), 0.3f);
        EXPECT_EQ(d->FadeSignature().Evaluate(-1), 0.0f);
        EXPECT_EQ(d->FadeSignature().Evaluate(2), 1.0f);
    }
}

TEST_F(SoundTest, AnAssetIsValidatedWhenLoadedAndNamedInItsWarning)
{
    // The volume is above the range, and the fades take 0.15 + 0.1 = 0.25 s of a 0.2 s clip. The
    // test doesn't call Validate itself, so the corrected values below must come from loading.
    SoundAsset* asset = ToneSound("short", 0.2f, {{"volume", 3}, {"fadeIn", 0.15}, {"fadeOut", 0.1}});
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->SoundData().Volume(), 1.0f);
    EXPECT_FLOAT_EQ(asset->SoundData().LoopPoints().w, 0.2f);
    ASSERT_EQ(log.Count(LogLevel::Warning, SoundData::SHORT_CLIP_WARNING), 1);
    // The warning has to be the newest log entry, and its context has to name the asset so that an
    // author can find it.
    EXPECT_EQ(log.entries.back().contextName, "short");

    // Resetting the asset passes through to its sound data, with the clip kept as above.
    asset->Reset();
    EXPECT_EQ(asset->SoundData().FadeIn(), -1.0f);
    EXPECT_NE(asset->SoundData().AudioClip(), nullptr);
}

TEST_F(SoundTest, AnAssetNamingAMissingClipIsRefusedWithItsPlace)
{
    // No clip is made under this name, so the reference inside an otherwise well-formed asset
    // can't be resolved.
    WriteText("resources/Sounds/broken.json",
              R"({"class": "SoundAsset", "fields": {"soundData": {"audioClip": {"asset": "Clips/none"}}}})");
    AssetLoad load = Resources::Load("Sounds/broken");
    EXPECT_FALSE(load);
    // The error must give both the file and the path to the field within it.
    EXPECT_NE(load.error.find("resources/Sounds/broken.json"), std::string::npos) << load.error;
    EXPECT_NE(load.error.find("/fields/soundData/audioClip"), std::string::npos) << load.error;
}

// ---------------------------------------------------------------- the game's content

TEST(SoundContent, TheGamesSoundsAndConfigurationLoadCleanly)
{
    // The sink is in place before anything loads, so warnings logged during loading are counted at
    // the end. This is a plain TEST without the sound fixture.
    MemoryLogSink log;
    // Configuration or assets cached by an earlier test would hide what loading them logs, so both
    // are dropped first.
    ConfigHandler::ClearCache();
    Resources::UnloadAll();
    auto* config = ConfigHandler::FetchConfig<SoundManagerConfig>();
    ASSERT_NE(config, nullptr);
    EXPECT_GT(config->baseOneShotSourceCount, 0);
    // With a base count above 0, this also rules out a limit of 0, which the pool treats as no
    // limit.
    EXPECT_GE(config->upperOneShotSourceLimit, config->baseOneShotSourceCount);

    for (const char* name : {"mine", "stack", "drop", "cart", "cash", "updateSound"}) {
        auto* sound = Resources::Load<SoundAsset>(std::string("Sounds/") + name);
        ASSERT_NE(sound, nullptr) << name;
        ASSERT_NE(sound->SoundData().AudioClip(), nullptr) << name;
        EXPECT_GT(sound->SoundData().AudioClip()->Length(), 0.05f) << name;
        EXPECT_LT(sound->SoundData().AudioClip()->Length(), 1.0f) << name;
    }
    // Loading validates the sounds, so a fade that doesn't fit its clip would show up here as a
    // warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Later tests must not be handed this configuration from the cache.
    ConfigHandler::ClearCache();
}

TEST_F(SoundTest, SoundAssetManagerReadsItsThreeGroupsAndRegistersAsAService)
{
    for (const char* name : {"mine", "drop", "stack", "updateSound", "cash", "cart"})
        ToneSound(name, 0.2f);
    // The service registry has to exist before the component is added, or the lookup at the end
    // would have nothing to find it in.
    PersistentBehaviourSetup::CreatePersistentInstance(Korvo::DependencyManager::StaticType());

    SoundAssetManager* manager = nullptr;
    FieldError error;
    {
        // The batch stays open while the component is added and its fields are read, and closes
        // before the checks below.
        World::ActivationBatch batch(world);
        manager = Make("Sounds")->AddComponent<SoundAssetManager>();
        const json fields = json::parse(R"({
            "gemSoundAsset": {"mine": {"asset": "Sounds/mine"}, "drop": {"asset": "Sounds/drop"},
                              "stack": {"asset": "Sounds/stack"}},
            "updateSoundAsset": {"updateSound": {"asset": "Sounds/updateSound"}},
            "changeSoundAsset": {"cash": {"asset": "Sounds/cash"}, "cart": {"asset": "Sounds/cart"}}})");
        ASSERT_TRUE(ReadFields(fields, *manager, FieldReadContext{}, "/fields", error)) << error.where << ": " << error.what;
    }

    EXPECT_EQ(manager->gemSoundAsset.mine->Name(), "mine");
    EXPECT_EQ(manager->gemSoundAsset.drop->Name(), "drop");
    EXPECT_EQ(manager->gemSoundAsset.stack->Name(), "stack");
    EXPECT_EQ(manager->updateSoundAsset.updateSound->Name(), "updateSound");
    EXPECT_EQ(manager->changeSoundAsset.cash->Name(), "cash");
    EXPECT_EQ(manager->changeSoundAsset.cart->Name(), "cart");
    EXPECT_EQ(Korvo::DependencyManager::GetDependency<SoundAssetManager>(), manager);

    // A group naming a sound that is not a field is refused with its place.
    auto* other = Make("Other")->AddComponent<SoundAssetManager>();
    // The key is what gets refused: the value is null, so there is no sound to look up. The
    // reported place starts with the "/fields" prefix passed in.
    EXPECT_FALSE(ReadFields(json::parse(R"({"gemSoundAsset": {"dig": null}})"), *other, FieldReadContext{},
                            "/fields", error));
    EXPECT_EQ(error.where, "/fields/gemSoundAsset/dig");
}

} // namespace
