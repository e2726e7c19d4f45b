#include "game/scenes/SceneHandler.h"

ENGINE_DEFINE_TYPE(SceneHandler, PersistentBehaviour<SceneHandler>)
{

}
