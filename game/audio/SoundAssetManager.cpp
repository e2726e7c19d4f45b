/*
 * Registers three groups of sound slots and the manager that holds them, and buffers the slots'
 * clips when the manager is created.
 */
#include "game/audio/SoundAssetManager.h"

#include "engine/audio/AudioClip.h"
#include "game/audio/SoundAsset.h"

ENGINE_DEFINE_TYPE(SoundAssetManager::GemSoundAsset, void)
{
    t.FullName("SoundAssetManager.GemSoundAsset");
    t.Field<&GemSoundAsset::mine>("mine");
    t.Field<&GemSoundAsset::drop>("drop");
    t.Field<&GemSoundAsset::stack>("stack");
}

ENGINE_DEFINE_TYPE(SoundAssetManager::UpdateSoundAsset, void)
{
    t.FullName("SoundAssetManager.UpdateSoundAsset");
    t.Field<&UpdateSoundAsset::updateSound>("updateSound");
}

ENGINE_DEFINE_TYPE(SoundAssetManager::ChangeSoundAsset, void)
{
    t.FullName("SoundAssetManager.ChangeSoundAsset");
    t.Field<&ChangeSoundAsset::cash>("cash");
    t.Field<&ChangeSoundAsset::cart>("cart");
}

ENGINE_DEFINE_TYPE(SoundAssetManager, ServiceDependencyBehaviour<SoundAssetManager>)
{
    t.Field<&SoundAssetManager::gemSoundAsset>("gemSoundAsset");
    t.Field<&SoundAssetManager::updateSoundAsset>("updateSoundAsset");
    t.Field<&SoundAssetManager::changeSoundAsset>("changeSoundAsset");
}

void SoundAssetManager::OnCreate()
{
    // The slots are listed by hand, so one added to a group must be added here too, or its clip is
    // not buffered up front. An empty slot, or a sound without a clip, gives null and is skipped.
    for (const SoundAsset* sound : {gemSoundAsset.mine, gemSoundAsset.drop, gemSoundAsset.stack,
                                    updateSoundAsset.updateSound, changeSoundAsset.cash, changeSoundAsset.cart})
        if (engine::AudioClip* clip = sound ? sound->SoundData().AudioClip() : nullptr)
            clip->Buffer();
}
