#pragma once
// The handle of several loads released together: each member waits for the
// whole group.

#include <vector>

#include "game/scenes/SceneLoadHandle.h"

class GroupSceneLoadHandle : public SceneLoadHandle {
public:
    using SceneLoadHandle::SceneLoadHandle;

    void AddOperation(std::shared_ptr<engine::AsyncOperation> op) override { operations.push_back(std::move(op)); }
    void SetActivation(bool allow) override;
    // True when every operation is ready, so true for an empty group.
    bool IsReady() const override;

    std::vector<std::shared_ptr<engine::AsyncOperation>> operations;
};
