/*
 * Gives each sound test its own resource root, and helpers that write JSON assets below it and
 * load them back through Resources. ToneSound chains the others: Clip writes a tone and its asset,
 * then Sound writes an asset that refers to that clip by name. The resource root, configuration
 * cache and global volume are shared by the whole process, so SetUp and TearDown both set them.
 */
#pragma once
// A world with a sound manager on content written into a temporary folder:
// its configuration, sound files, clip assets and sound assets.

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "support/AudioProbe.h"
#include "engine/core/Resources.h"
#include "game/audio/SoundAsset.h"
#include "game/audio/SoundManager.h"
#include "game/core/ConfigHandler.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "support/WorldFixture.h"

class SoundTest : public WorldTest {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void SetUp() override
    {
        ASSERT_TRUE(engine::AudioDevice::Get().Open(engine::AudioOutput::Loopback));
        // Must be read before the root is replaced, since TearDown puts this value back.
        previousRoot = engine::Resources::Root();
        engine::Resources::SetRoot(temp.path / "resources");
        // The cache is not tied to a root, so a configuration cached by an earlier test could
        // otherwise hide the one written here.
        ConfigHandler::ClearCache();
        SoundManager::GlobalVolume = 1.0f;
    }
    void TearDown() override
    {
        // The device is shared between tests, so capture switched on by one must not carry over
        // into the next.
        engine::AudioDevice::Get().SetCapture(false);
        SoundManager::GlobalVolume = 1.0f;
        ConfigHandler::ClearCache();
        engine::Resources::SetRoot(previousRoot);
    }

    void WriteText(const std::string& relative, const std::string& text)
    {
        const auto file = temp.path / relative;
        // An ofstream does not create missing folders; without this the write would fail silently.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void WriteConfig(int baseCount, int upperLimit)
    {
        // Nested lists of name and value pairs become JSON objects, so WriteConfig(2, 4) gives
        // "fields" a baseOneShotSourceCount of 2 and an upperOneShotSourceLimit of 4.
        WriteText("resources/Configurations/SoundManagerConfig.json",
                  nlohmann::json{{"class", "SoundManagerConfig"},
                                 {"fields", {{"baseOneShotSourceCount", baseCount},
                                             {"upperOneShotSourceLimit", upperLimit}}}}
                      .dump());
    }
    SoundManager* StartManager()
    {
        auto* c = PersistentBehaviourSetup::CreatePersistentInstance(SoundManager::StaticType());
        return static_cast<SoundManager*>(c);
    }

    // A sine tone as a sound file and a clip asset "Clips/<name>".
    engine::AudioClip* Clip(const std::string& name, float seconds, float frequency = 440)
    {
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void. The sound lies beside the resources folder, and the asset names it by its path
        // from the temporary folder.
        EXPECT_TRUE(audioprobe::WriteSound(temp.path / "sounds" / (name + ".wav"), audioprobe::Sine(frequency, seconds)));
        WriteText("resources/Clips/" + name + ".json",
                  R"({"class": "AudioClip", "fields": {"file": "sounds/)" + name + R"(.wav"}})");
        return engine::Resources::Load<engine::AudioClip>("Clips/" + name);
    }
    // A sound asset "Sounds/<name>" whose sound data is `soundData`.
    SoundAsset* Sound(const std::string& name, const nlohmann::json& soundData)
    {
        WriteText("resources/Sounds/" + name + ".json",
                  nlohmann::json{{"class", "SoundAsset"}, {"fields", {{"soundData", soundData}}}}.dump());
        // This form of Load carries an error text, which is shown when the load fails. The cast
        // below gives null for an asset of another type.
        engine::AssetLoad load = engine::Resources::Load("Sounds/" + name);
        EXPECT_TRUE(load) << load.error;
        return dynamic_cast<SoundAsset*>(load.asset);
    }
    // A sound of a fresh clip of `seconds`, with the given sound data fields.
    SoundAsset* ToneSound(const std::string& name, float seconds, nlohmann::json fields = nlohmann::json::object())
    {
        // The clip comes first so that it exists when the sound that names it is loaded. `fields`
        // is a copy, so the caller's object stays as it was, and an "audioClip" already in it is
        // replaced.
        Clip(name, seconds);
        fields["audioClip"] = {{"asset", "Clips/" + name}};
        return Sound(name, fields);
    }

    static engine::AudioSource* SourceOf(const std::shared_ptr<SoundHandle>& handle)
    {
        // The handle must still have a source, as neither pointer is checked.
        return handle->GetSource()->source.Get();
    }

    audioprobe::TempFolder temp;
    std::filesystem::path previousRoot;
};
