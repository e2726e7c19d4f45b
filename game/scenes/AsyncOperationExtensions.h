#pragma once
// Readiness of the engine's asynchronous scene operations.

#include <memory>

#include "engine/scene/AsyncOperation.h"

class AsyncOperationExtensions {
public:
    // An operation at or past this progress waits only for activation.
    static constexpr float READY_FOR_ACTIVATION_THRESHOLD = 0.9f;

    // False for no operation.
    static bool IsReadyForActivation(const engine::AsyncOperation* operation);
    static bool IsReadyForActivation(const std::shared_ptr<engine::AsyncOperation>& operation)
    {
        return IsReadyForActivation(operation.get());
    }
    static void AllowActivation(const std::shared_ptr<engine::AsyncOperation>& operation);
};
