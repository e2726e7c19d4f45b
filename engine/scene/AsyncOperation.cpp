/*
 * Reports the parse job's progress while one is attached, otherwise the stored value.
 */
#include "engine/scene/AsyncOperation.h"

#include "engine/scene/SceneParseWorker.h"

namespace engine {

float AsyncOperation::Progress() const
{
    if (parsing)
        return parsing->progress.load(std::memory_order_relaxed);
    return progress;
}

} // namespace engine
