/*
 * Registers the save settings as reflected fields under their own names and, on validation, clamps
 * two of the floats to a finite range: an autoSaveInterval of 0 becomes 1, and infinity becomes
 * the largest float.
 */
#include "game/persistence/SaveGameConfig.h"

#include <algorithm>
#include <limits>

ENGINE_DEFINE_TYPE(SaveGameConfig, ConfigurationSO)
{
    t.Field<&SaveGameConfig::autoSaveInterval>("autoSaveInterval");
    t.Field<&SaveGameConfig::logAutoSave>("logAutoSave");
    t.Field<&SaveGameConfig::enabled>("enabled");
    t.Field<&SaveGameConfig::autoStartGuidResolver>("autoStartGuidResolver");
    t.Field<&SaveGameConfig::resolveGuidsFrequency>("resolveGuidsFrequency");
}

void SaveGameConfig::OnValidate()
{
    constexpr float LARGEST = std::numeric_limits<float>::max();
    autoSaveInterval = std::clamp(autoSaveInterval, 1.0f, LARGEST);
    resolveGuidsFrequency = std::clamp(resolveGuidsFrequency, 0.1f, LARGEST);
}
