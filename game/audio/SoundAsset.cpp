/*
 * Registers the SoundData record as the asset's one field, marked private.
 */
#include "game/audio/SoundAsset.h"

ENGINE_DEFINE_TYPE(SoundAsset, engine::DataAsset)
{
    t.Field<&SoundAsset::soundData>("soundData").Private();
}
