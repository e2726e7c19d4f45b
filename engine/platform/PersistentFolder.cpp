#include "engine/platform/PersistentFolder.h"

#include <string>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::PersistentFolder {

#ifdef __EMSCRIPTEN__

namespace {
std::function<void()>& Ready()
{
    static std::function<void()> ready;
    return ready;
}
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void miner_persistent_folder_loaded(int ok)
{
    if (!ok)
        Log::Error("The browser's storage could not be read: progress starts empty and may not be kept");
    if (auto ready = std::move(Ready()))
        ready();
}

void Mount(const std::filesystem::path& dir, std::function<void()> ready)
{
    Ready() = std::move(ready);
    const std::string path = dir.string();
    // The folder is filled from IndexedDB before the game reads it. Writing
    // back is coalesced: a request while a write runs queues one more, never
    // more. Hiding or leaving the page writes back too.
    EM_ASM(
        {
            const dir = UTF8ToString($0);
            FS.mkdirTree(dir);
            FS.mount(IDBFS, {}, dir);
            Module.minerSync = {busy : false, again : false};
            Module.minerFlush = function() {
                const s = Module.minerSync;
                if (s.busy) {
                    s.again = true;
                    return;
                }
                s.busy = true;
                FS.syncfs(false, function(err) {
                    s.busy = false;
                    if (err)
                        console.warn('miner: writing the save folder to the browser storage failed: ' + err);
                    if (s.again) {
                        s.again = false;
                        Module.minerFlush();
                    }
                });
            };
            document.addEventListener('visibilitychange', function() {
                if (document.visibilityState === 'hidden')
                    Module.minerFlush();
            });
            window.addEventListener('pagehide', function() { Module.minerFlush(); });
            FS.syncfs(true, function(err) {
                if (err)
                    console.warn('miner: reading the save folder from the browser storage failed: ' + err);
                Module.ccall('miner_persistent_folder_loaded', null, ['number'], [err ? 0 : 1]);
            });
        },
        path.c_str());
}

void Flush()
{
    EM_ASM({
        if (Module.minerFlush)
            Module.minerFlush();
    });
}

bool IsEmulated() { return true; }

#else

void Mount(const std::filesystem::path&, std::function<void()> ready)
{
    if (ready)
        ready();
}

void Flush() {}

bool IsEmulated() { return false; }

#endif

} // namespace engine::PersistentFolder
