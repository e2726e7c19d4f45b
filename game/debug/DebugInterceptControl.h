#pragma once
// The in-game log console. Every message of the engine's log reaches the
// shared `logEntries` list as "[level] text" (with `Class "name": ` before the
// text of a message about an object, without the place in the code): the newest `logEntryLimit` entries, each cut to
// `characterLimitPerEntry` characters ending in an ellipsis. While the console
// is shown, its label shows the list, one blank line between entries.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
class TextLabel;
struct LogEntry;
} // namespace engine

class DebugInterceptControl : public engine::Component {
    ENGINE_OBJECT(DebugInterceptControl)
public:
    static constexpr int DEFAULT_ENTRY_LIMIT = 50;
    static constexpr int DEFAULT_CHARACTER_LIMIT = 200;
    static constexpr const char* ELLIPSIS = "\u2026";
    static constexpr const char* ENTRY_SEPARATOR = "\n\n";

    // Shared by every console; emptied when a console is created.
    static inline std::vector<std::string> logEntries;

    // Adds one entry as the console keeps it, under the limits of the console
    // created last (the defaults before any).
    static void AddEntry(std::string_view text);
    // "[warning] Gem \"crystal\": text".
    static std::string FormatEntry(const engine::LogEntry& entry);
    // `text` cut to at most `characterLimit` characters (UTF-8 code points),
    // the last of them an ellipsis when anything was cut.
    static std::string Truncate(std::string_view text, int characterLimit);

    void ToggleConsoleUI();
    void CloseConsoleUI();

    void OnCreate() override;
    void OnFrame() override;

    int logEntryLimit = DEFAULT_ENTRY_LIMIT;
    int characterLimitPerEntry = DEFAULT_CHARACTER_LIMIT;
    engine::Ref<engine::SceneObject> IngameDebugConsole; // the console window
    engine::Ref<engine::TextLabel> IngameDebugConsoleTxt;

private:
    static void Listen();

    static inline int entryLimit = DEFAULT_ENTRY_LIMIT;
    static inline int characterLimit = DEFAULT_CHARACTER_LIMIT;
    std::string shownText;
};
