#pragma once
// What a caller of a load gets back: the load's operation(s), held just
// before activation until they are ready and, with manual activation, until
// Activate() is called.

#include <memory>

#include "engine/scene/AsyncOperation.h"
#include "game/util/CancellationSource.h"

class SceneLoadHandle {
public:
    // Without manual activation the handle is released at once.
    explicit SceneLoadHandle(bool manualActivation);
    virtual ~SceneLoadHandle() = default;
    SceneLoadHandle(const SceneLoadHandle&) = delete;

    virtual void AddOperation(std::shared_ptr<engine::AsyncOperation> operation) = 0;
    virtual void SetActivation(bool allow) = 0;
    virtual bool IsReady() const = 0;

    // Releases the load; an Activate() before the load is ready releases it
    // the moment it becomes ready.
    void Activate() { cancelTokenSource.Cancel(); }
    CancellationToken GetCancellationToken() const { return cancelTokenSource.Token(); }

protected:
    CancellationSource cancelTokenSource;
};
