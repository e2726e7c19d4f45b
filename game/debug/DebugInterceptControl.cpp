#include "game/debug/DebugInterceptControl.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"

using namespace engine;

ENGINE_DEFINE_TYPE(DebugInterceptControl, engine::Component)
{
    t.Field<&DebugInterceptControl::logEntryLimit>("logEntryLimit");
    t.Field<&DebugInterceptControl::characterLimitPerEntry>("characterLimitPerEntry");
    t.Field<&DebugInterceptControl::IngameDebugConsole>("IngameDebugConsole");
    t.Field<&DebugInterceptControl::IngameDebugConsoleTxt>("IngameDebugConsoleTxt");
    t.Method<&DebugInterceptControl::ToggleConsoleUI>("ToggleConsoleUI");
    t.Method<&DebugInterceptControl::CloseConsoleUI>("CloseConsoleUI");
}

namespace {
// Bytes of the UTF-8 sequence that starts with `lead`; a stray continuation
// byte counts as a character of its own.
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}
} // namespace

std::string DebugInterceptControl::FormatEntry(const LogEntry& entry)
{
    // Without the place in the code: lines are cut at characterLimitPerEntry,
    // and on a phone's screen the message matters more.
    return std::string("[") + LogLevelName(entry.level) + "] " + FormatLogEntry(entry, false);
}

std::string DebugInterceptControl::Truncate(std::string_view text, int limit)
{
    if (limit < 1)
        return {};
    // Byte offset where each character starts, up to one past the limit.
    size_t offset = 0;
    size_t keepUpTo = 0; // bytes of the first limit - 1 characters
    int characters = 0;
    while (offset < text.size()) {
        if (characters == limit - 1)
            keepUpTo = offset;
        if (characters == limit)
            return std::string(text.substr(0, keepUpTo)) + ELLIPSIS;
        offset += std::min(SequenceLength(static_cast<unsigned char>(text[offset])), text.size() - offset);
        ++characters;
    }
    return std::string(text);
}

void DebugInterceptControl::AddEntry(std::string_view text)
{
    if (entryLimit < 1)
        return;
    logEntries.push_back(Truncate(text, characterLimit));
    if (logEntries.size() > static_cast<size_t>(entryLimit))
        logEntries.erase(logEntries.begin(), logEntries.end() - entryLimit);
}

void DebugInterceptControl::Listen()
{
    // One listener for the run, whatever consoles come and go: the list is shared.
    static bool listening = false;
    if (listening)
        return;
    listening = true;
    static Log::ListenerId id = 0;
    id = Log::AddListener([](const LogEntry& entry) { AddEntry(FormatEntry(entry)); });
    // The list goes with the program's other statics; nothing logged while
    // they go may reach it.
    std::atexit([] { Log::RemoveListener(id); });
}

void DebugInterceptControl::OnCreate()
{
    if (SceneObject* console = IngameDebugConsole.Get())
        console->SetActive(false);
    logEntries.clear();
    Listen();

    entryLimit = logEntryLimit;
    characterLimit = characterLimitPerEntry;
    if (logEntryLimit < 1) {
        entryLimit = DEFAULT_ENTRY_LIMIT;
        Log::Warning(this, "logEntryLimit {} is below 1; {} is used", logEntryLimit, entryLimit);
    }
    if (characterLimitPerEntry < 1) {
        characterLimit = DEFAULT_CHARACTER_LIMIT;
        Log::Warning(this, "characterLimitPerEntry {} is below 1; {} is used", characterLimitPerEntry, characterLimit);
    }
}

void DebugInterceptControl::OnFrame()
{
    SceneObject* console = IngameDebugConsole.Get();
    TextLabel* label = IngameDebugConsoleTxt.Get();
    if (!console || !label || !console->ActiveInHierarchy())
        return;
    // Anyone may write to the shared list, so the text is built afresh every
    // frame, into a buffer kept from frame to frame.
    shownText.clear();
    for (size_t i = 0; i < logEntries.size(); ++i) {
        if (i)
            shownText += ENTRY_SEPARATOR;
        shownText += logEntries[i];
    }
    if (label->text != shownText)
        label->text = shownText;
}

void DebugInterceptControl::ToggleConsoleUI()
{
    if (SceneObject* console = IngameDebugConsole.Get())
        console->SetActive(!console->ActiveSelf());
}

void DebugInterceptControl::CloseConsoleUI()
{
    if (SceneObject* console = IngameDebugConsole.Get())
        console->SetActive(false);
}
