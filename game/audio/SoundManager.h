#pragma once
// Plays sounds from a pool of audio sources.

#include "game/core/PersistentBehaviour.h"

class SoundManager : public PersistentBehaviour<SoundManager> {
    ENGINE_OBJECT(SoundManager)
public:
};
