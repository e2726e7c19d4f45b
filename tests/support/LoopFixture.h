#pragma once
// The fixture scene of tests/game/economy/data (a track past a mine zone, a
// selling area with its cart and a shop, the UI's counters and shop panel)
// on a fresh preference store, with the service registry and a recording
// vibrator and a sound manager. The miner is walked by pressing and releasing the movement
// button and stepping frames.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/haptics/RecordingVibrationBridge.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/BuildSceneList.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneTemplate.h"
#include "game/audio/HapticFeedbackController.h"
#include "game/audio/SoundAssetManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/ConfigHandler.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/Stacking.h"
#include "game/economy/UpgradePanel.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/MineManager.h"
#include "game/mining/MovementButton.h"
#include "game/mining/PlayerController.h"
#include "support/SharedPreferenceFolder.h"
#include "game/ui/UiManager.h"
#include "support/WorldFixture.h"

class LoopTest : public WorldTest {
protected:
    static std::filesystem::path DataDir()
    {
        return std::filesystem::path(MINER_TEST_DATA_DIR) / "game/economy/data";
    }

    void SetUp() override
    {
        engine::AssetPaths::SetRoot(DataDir());
        engine::Resources::SetRoot(DataDir() / "resources");
        engine::BuildSceneList list;
        list.Add("Loop", "scenes/Loop.json");
        engine::BuildSceneList::SetCurrent(list);
        engine::Random::InitState(7);

        engine::SceneObject* registry = world.CreateObject("-DependencyManager", world.PersistentScene());
        registry->AddComponent<Korvo::DependencyManager>()->BecomeInstance();

        HapticFeedbackController::SetBridgeFactory([this] {
            auto bridge = std::make_shared<engine::RecordingVibrationBridge>();
            vibrator = bridge.get();
            return bridge;
        });
        haptics = world.CreateObject("Haptics")->AddComponent<HapticFeedbackController>();
        haptics->limitHapticsCount = false;

        // The scene's sounds play through a sound manager, as in the game.
        ConfigHandler::ClearCache();
        sounds = static_cast<SoundManager*>(
            PersistentBehaviourSetup::CreatePersistentInstance(SoundManager::StaticType()));
    }

    void TearDown() override
    {
        HapticFeedbackController::SetBridgeFactory({});
        Korvo::DependencyManager::ClearAllDependenciesAndCallers();
        ConfigHandler::ClearCache();
        engine::BuildSceneList::Reset();
        engine::AssetPaths::SetRoot(MINER_ASSETS_DIR);
        engine::Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
    }

    // Loads the scene and runs its first frames (the shop's start-up runs at
    // the end of the first one).
    void Load()
    {
        engine::SceneHandle handle = world.System<engine::SceneLoader>().LoadScene("Loop");
        ASSERT_TRUE(handle.IsValid()) << "the fixture scene did not load";
        world.SetActiveScene(handle.Get());
        miner = Find<PlayerController>();
        stack = Find<Stacking>();
        zone = Find<MineManager>();
        area = Find<ChangingArea>();
        shop = Find<UpgradePub>();
        panel = Find<UpgradePanel>();
        ui = Find<UiManager>();
        button = Find<MovementButton>();
        soundAssets = Find<SoundAssetManager>();
        ASSERT_TRUE(miner && stack && zone && area && shop && panel && ui && button && soundAssets)
            << "the fixture scene lacks one of the loop's components";
        ASSERT_TRUE(soundAssets->gemSoundAsset.mine && soundAssets->gemSoundAsset.drop &&
                    soundAssets->gemSoundAsset.stack && soundAssets->updateSoundAsset.updateSound &&
                    soundAssets->changeSoundAsset.cash && soundAssets->changeSoundAsset.cart)
            << "the fixture's sound asset manager lacks one of its sounds";
        Step(2);
    }

    template <class T>
    T* Find(bool includeInactive = true)
    {
        std::vector<T*> found;
        world.FindComponents(found, includeInactive);
        return found.empty() ? nullptr : found.front();
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false)
    {
        std::vector<T*> found;
        world.FindComponents(found, includeInactive);
        return found;
    }

    float MinerX() const { return miner->GetTransform().Position().x; }

    // Holds the movement button until the miner has passed `x`; the frames stepped.
    int WalkTo(float x, int limit = 600)
    {
        button->OnPointerDown();
        int frames = 0;
        while (MinerX() < x && frames < limit) {
            Step();
            ++frames;
        }
        button->OnPointerUp();
        return frames;
    }

    // Steps until `done()` holds, at most `limit` frames; the frames stepped.
    int StepUntil(const std::function<bool()>& done, int limit = 600)
    {
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    static int Stored(const char* key) { return engine::PreferenceStore::Shared().GetInt(key, 0); }
    static bool Has(const char* key) { return engine::PreferenceStore::Shared().HasKey(key); }

    SharedPreferenceFolder prefs;
    engine::RecordingVibrationBridge* vibrator = nullptr;
    HapticFeedbackController* haptics = nullptr;
    PlayerController* miner = nullptr;
    Stacking* stack = nullptr;
    MineManager* zone = nullptr;
    ChangingArea* area = nullptr;
    UpgradePub* shop = nullptr;
    UpgradePanel* panel = nullptr;
    UiManager* ui = nullptr;
    MovementButton* button = nullptr;
    SoundManager* sounds = nullptr;
    SoundAssetManager* soundAssets = nullptr;
};
