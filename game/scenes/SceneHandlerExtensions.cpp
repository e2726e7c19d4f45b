/*
 * Runs a callback once an operation is ready, by polling it every frame from a coroutine on the
 * scene handler.
 */
#include "game/scenes/SceneHandlerExtensions.h"

#include "game/scenes/AsyncOperationExtensions.h"
#include "game/scenes/SceneHandler.h"

namespace {
engine::Routine WaitUntilReady(std::shared_ptr<engine::AsyncOperation> operation, std::function<void()> onReady)
{
    // Tested before the first wait, so an operation that is already ready costs no extra frame.
    while (!AsyncOperationExtensions::IsReadyForActivation(operation))
        co_await engine::NextFrame{};
    if (onReady)
        onReady();
}
} // namespace

void SceneHandlerExtensions::OnOperationReady(std::shared_ptr<engine::AsyncOperation> operation,
                                              std::function<void()> onReady)
{
    if (SceneHandler* handler = SceneHandler::Instance())
        handler->StartRoutine(WaitUntilReady(std::move(operation), std::move(onReady)));
}
