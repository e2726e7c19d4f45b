#pragma once
// One entry of the sound pool: an audio source on the "One Shots" object and
// whether a playing sound owns it.

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
}

struct AudioSourceInstance {
    engine::Ref<engine::AudioSource> source;
    engine::AudioClip* currentClip = nullptr; // the clip last handed to this entry
    bool locked = false;                      // a SoundHandle owns the entry
};
