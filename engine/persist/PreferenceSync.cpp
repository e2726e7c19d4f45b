/*
 * Turns pause and quit into blocking flushes of the shared store; resuming does nothing.
 */
#include "engine/persist/PreferenceSync.h"

#include "engine/persist/PreferenceStore.h"

namespace engine {

void PreferenceSync::OnApplicationPause(World&, bool paused)
{
    if (paused)
        PreferenceStore::Shared().Flush();
}

void PreferenceSync::OnApplicationQuit(World&) { PreferenceStore::Shared().Flush(); }

} // namespace engine
