/*
 * Registers the sound pool's four settings with the type system under fixed strings, which stay
 * unchanged if a member is renamed.
 */
#include "game/audio/SoundManagerConfig.h"

ENGINE_DEFINE_TYPE(SoundManagerConfig, ConfigurationSO)
{
    t.Field<&SoundManagerConfig::baseOneShotSourceCount>("baseOneShotSourceCount");
    t.Field<&SoundManagerConfig::upperOneShotSourceLimit>("upperOneShotSourceLimit");
    t.Field<&SoundManagerConfig::defaultFadeInDuration>("defaultFadeInDuration");
    t.Field<&SoundManagerConfig::defaultFadeOutDuration>("defaultFadeOutDuration");
}
