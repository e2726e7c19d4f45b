/*
 * Turns the manual-activation choice into the token's starting state, where cancelled means
 * released.
 */
#include "game/scenes/SceneLoadHandle.h"

SceneLoadHandle::SceneLoadHandle(bool manualActivation)
{
    if (!manualActivation)
        cancelTokenSource.Cancel();
}
