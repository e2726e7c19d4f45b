#pragma once
// A sound as content: one SoundData, played with SoundManager::PlayOnce.
//
//   { "class": "SoundAsset", "fields": { "soundData": {
//       "audioClip": {"asset": "Sounds/Clips/mine"}, "pitch": 1, "volume": 0.8 } } }

#include "engine/core/DataAsset.h"
#include "game/audio/SoundData.h"

class SoundAsset : public engine::DataAsset {
    ENGINE_OBJECT(SoundAsset)
public:
    const ::SoundData& SoundData() const { return soundData; }
    // For tools and tests that build a sound in code.
    ::SoundData& MutableSoundData() { return soundData; }

    // What the editor's reset does.
    void Reset() { soundData.Reset(); }
    // Runs once the authored values are read in.
    void OnValidate() override { soundData.Validate(this); }

private:
    ::SoundData soundData;
};
