/*
 * Forwards activation and readiness to the one operation held.
 */
#include "game/scenes/SingleSceneLoadHandle.h"

#include "game/scenes/AsyncOperationExtensions.h"

void SingleSceneLoadHandle::SetActivation(bool allow)
{
    // ReplaceSceneEnumerator calls this before checking whether the load was refused, so a missing
    // operation must be tolerated.
    if (operation)
        operation->SetAllowSceneActivation(allow);
}

bool SingleSceneLoadHandle::IsReady() const { return AsyncOperationExtensions::IsReadyForActivation(operation); }
