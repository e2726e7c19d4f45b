/*
 * Registers the configuration's four fields with the engine's type system by name, and marks
 * bootScene for the authoring tools' scene picker.
 */
#include "game/scenes/SceneHandlerConfig.h"

#include "game/scenes/BaseSceneHandlerDefinition.h"

ENGINE_DEFINE_TYPE(SceneHandlerConfig, ConfigurationSO)
{
    t.Field<&SceneHandlerConfig::bootScene>("bootScene").FieldMark(SCENE_ATTRIBUTE);
    t.Field<&SceneHandlerConfig::definition>("definition");
    t.Field<&SceneHandlerConfig::reloadOnStartup>("reloadOnStartup");
    t.Field<&SceneHandlerConfig::reloadOnStartupEditor>("reloadOnStartupEditor");
}
