#pragma once
// The handle of one scene load.

#include "game/scenes/SceneLoadHandle.h"

class SingleSceneLoadHandle : public SceneLoadHandle {
public:
    using SceneLoadHandle::SceneLoadHandle;

    // A second call replaces the operation.
    void AddOperation(std::shared_ptr<engine::AsyncOperation> op) override { operation = std::move(op); }
    void SetActivation(bool allow) override;
    // False while there is no operation.
    bool IsReady() const override;

    std::shared_ptr<engine::AsyncOperation> operation;
};
