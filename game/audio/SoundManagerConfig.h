#pragma once
// The sound pool's settings, from Configurations/SoundManagerConfig.json.

#include "game/core/ConfigurationSO.h"

class SoundManagerConfig : public ConfigurationSO {
    ENGINE_OBJECT(SoundManagerConfig)
public:
    int baseOneShotSourceCount = 0;    // sources made when the manager starts
    // Most sources the pool grows to; past it a new sound takes the source of
    // the oldest one playing. 0 or less: no limit.
    int upperOneShotSourceLimit = 0;
    float defaultFadeInDuration = -1;  // carried for authors; no rule reads it
    float defaultFadeOutDuration = -1; // carried for authors; no rule reads it
};
