#pragma once
// The player's data folder where files do not simply stay on disk. In a
// browser the folder lives in the page's memory and is kept in the browser's
// own storage (IndexedDB): it must be loaded from there before anything reads
// it, and written back after every committed change and when the page is
// hidden, so progress survives a reload and a closed tab. On a desktop these
// calls do nothing.

#include <filesystem>
#include <functional>

namespace engine::PersistentFolder {

// Mounts `dir` on the browser's storage and loads it; `ready` runs once the
// files are there (at once on a desktop).
void Mount(const std::filesystem::path& dir, std::function<void()> ready);

// Asks for the folder to be written back to the browser's storage soon.
// Cheap to call after every commit: writes are coalesced, one at a time.
void Flush();

// `handler(true)` runs when the page is hidden (another tab, the phone's home
// screen, the tab closing) and `handler(false)` when it is shown again, before
// the folder is written back. A hidden page gets no frames, so whatever must
// be saved is saved from here. Never called on a desktop.
void OnPageHidden(std::function<void(bool hidden)> handler);

// True in a browser, where Flush is needed.
bool IsEmulated();

} // namespace engine::PersistentFolder
