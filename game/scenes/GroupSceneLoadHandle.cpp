/*
 * Switches activation for all operations of a group at once and reports readiness only when the
 * slowest is ready.
 */
#include "game/scenes/GroupSceneLoadHandle.h"

#include <algorithm>

#include "game/scenes/AsyncOperationExtensions.h"

void GroupSceneLoadHandle::SetActivation(bool allow)
{
    // Operations are used unchecked, so none may be null.
    for (const auto& op : operations)
        op->SetAllowSceneActivation(allow);
}

bool GroupSceneLoadHandle::IsReady() const
{
    return std::all_of(operations.begin(), operations.end(),
                       [](const auto& op) { return AsyncOperationExtensions::IsReadyForActivation(op); });
}
