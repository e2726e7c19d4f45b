/*
 * Registers the definition base class as abstract, without fields.
 */
#include "game/scenes/BaseSceneHandlerDefinition.h"

ENGINE_DEFINE_TYPE(BaseSceneHandlerDefinition, engine::DataAsset) { t.Abstract(); }
