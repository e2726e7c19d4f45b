#pragma once
// The game's sounds, in three groups, as a service: gameplay components
// receive it through a dependency field named `soundAssets`.

#include "game/core/ServiceDependencyBehaviour.h"

class SoundAsset;

class SoundAssetManager : public ServiceDependencyBehaviour<SoundAssetManager> {
    ENGINE_OBJECT(SoundAssetManager)
public:
    // Sounds of a crystal's road: mined, unloaded into the cart, landed on the stack.
    struct GemSoundAsset {
        ENGINE_STRUCT(GemSoundAsset)
        SoundAsset* mine = nullptr;
        SoundAsset* drop = nullptr;
        SoundAsset* stack = nullptr;
    };
    // A new pickaxe kind, or a head or handle upgrade.
    struct UpdateSoundAsset {
        ENGINE_STRUCT(UpdateSoundAsset)
        SoundAsset* updateSound = nullptr;
    };
    // Sounds of the money: a bundle touched, the loaded cart setting off.
    struct ChangeSoundAsset {
        ENGINE_STRUCT(ChangeSoundAsset)
        SoundAsset* cash = nullptr;
        SoundAsset* cart = nullptr;
    };

    // The sounds' clips are handed to the sound output now, while the level
    // loads, rather than the first time each is played.
    void OnCreate() override;

    GemSoundAsset gemSoundAsset;
    UpdateSoundAsset updateSoundAsset;
    ChangeSoundAsset changeSoundAsset;
};
