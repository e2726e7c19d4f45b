/*
 * Tells whether a scene operation has only its activation left, and lets it activate; both accept
 * a null operation.
 */
#include "game/scenes/AsyncOperationExtensions.h"

bool AsyncOperationExtensions::IsReadyForActivation(const engine::AsyncOperation* operation)
{
    return operation && operation->Progress() >= READY_FOR_ACTIVATION_THRESHOLD;
}

void AsyncOperationExtensions::AllowActivation(const std::shared_ptr<engine::AsyncOperation>& operation)
{
    if (operation)
        operation->SetAllowSceneActivation(true);
}
