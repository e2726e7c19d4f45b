#pragma once
// Waiting on an operation through the scene handler's routines.

#include <functional>
#include <memory>

#include "engine/scene/AsyncOperation.h"

class SceneHandlerExtensions {
public:
    // Calls `onReady` (if given) once the operation is ready for activation,
    // from a routine on the scene handler; does nothing without a handler.
    static void OnOperationReady(std::shared_ptr<engine::AsyncOperation> operation, std::function<void()> onReady);
};
