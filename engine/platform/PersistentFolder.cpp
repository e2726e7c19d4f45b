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

std::function<void(bool)>& Hidden()
{
    static std::function<void(bool)> hidden;
    return hidden;
}
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void miner_page_hidden(int hidden)
{
    if (Hidden())
        Hidden()(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void miner_persistent_folder_loaded(int ok)
{
    if (!ok)
        Log::Error("The browser's storage could not be read: progress starts empty and may not be kept");
    if (auto ready = std::move(Ready()))
        ready();
}

// The folder is filled from IndexedDB before the game reads it. Writing
// back is coalesced: a request while a write runs queues one more, never
// more. Hiding or leaving the page pauses the game (which saves), then
// writes back.
EM_JS(void, MinerMountFolder, (const char* folder), {
    const dir = UTF8ToString(folder);
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    // `requested` counts write-back requests, `done` is the last request a
    // finished write covers: a value set before request n is in the browser's
    // storage once done >= n.
    const sync = {busy: false, again: false, requested: 0, done: 0};
    const start = function() {
        const covering = sync.requested;
        sync.busy = true;
        FS.syncfs(false, function(err) {
            sync.busy = false;
            if (err)
                console.warn('miner: writing the save folder to the browser storage failed: ' + err);
            else
                sync.done = covering;
            if (sync.again) {
                sync.again = false;
                start();
            }
        });
    };
    Module.minerFlush = function() {
        sync.requested++;
        if (sync.busy)
            sync.again = true;
        else
            start();
    };
    Module.minerStorageRequested = function() { return sync.requested; };
    Module.minerStorageDone = function() { return sync.done; };
    const hidden = function(isHidden) {
        Module.ccall('miner_page_hidden', null, ['number'], [isHidden ? 1 : 0]);
        Module.minerFlush();
    };
    document.addEventListener('visibilitychange', function() { hidden(document.visibilityState === 'hidden'); });
    window.addEventListener('pagehide', function() { hidden(true); });
    FS.syncfs(true, function(err) {
        if (err)
            console.warn('miner: reading the save folder from the browser storage failed: ' + err);
        Module.ccall('miner_persistent_folder_loaded', null, ['number'], [err ? 0 : 1]);
    });
});

EM_JS(void, MinerFlushFolder, (), {
    if (Module.minerFlush)
        Module.minerFlush();
});

void Mount(const std::filesystem::path& dir, std::function<void()> ready)
{
    Ready() = std::move(ready);
    MinerMountFolder(dir.string().c_str());
}

void OnPageHidden(std::function<void(bool hidden)> handler) { Hidden() = std::move(handler); }

void Flush() { MinerFlushFolder(); }

bool IsEmulated() { return true; }

#else

void Mount(const std::filesystem::path&, std::function<void()> ready)
{
    if (ready)
        ready();
}

void OnPageHidden(std::function<void(bool hidden)>) {}

void Flush() {}

bool IsEmulated() { return false; }

#endif

} // namespace engine::PersistentFolder
