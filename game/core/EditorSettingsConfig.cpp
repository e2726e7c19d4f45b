/*
 * Registers the toolbar switches by name and fetches the asset through ConfigHandler, so FetchMe
 * returns null, with an error logged, when none is found.
 */
#include "game/core/EditorSettingsConfig.h"

#include "game/core/ConfigHandler.h"

ENGINE_DEFINE_TYPE(EditorSettingsConfig, ConfigurationSO)
{
    t.Field<&EditorSettingsConfig::enableQuickDeployBtn>("enableQuickDeployBtn");
    t.Field<&EditorSettingsConfig::enableOpenConfigBrowserBtn>("enableOpenConfigBrowserBtn");
    t.Field<&EditorSettingsConfig::enableOpenBuildValidatorBtn>("enableOpenBuildValidatorBtn");
}

EditorSettingsConfig* EditorSettingsConfig::FetchMe() { return ConfigHandler::FetchConfig<EditorSettingsConfig>(); }
