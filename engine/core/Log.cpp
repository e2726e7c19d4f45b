/*
 * Turns each log call into a LogEntry and passes it to the console, then to the registered sinks,
 * then to the listeners. Console and sinks run on the calling thread, while listeners run on the
 * main thread: Deliver is called directly there and posted to the MainThreadQueue from elsewhere.
 * The sink list is shared between threads under a mutex; the listener state has no lock and relies
 * on staying on the main thread.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/TypeInfo.h"

namespace engine {

namespace {
// Sinks may be written to from any thread, so the list is guarded; each write
// walks a copy taken under the lock.
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<LogSink*>& Sinks()
{
    static std::vector<LogSink*> sinks;
    return sinks;
}
// Kept out of Sinks() and called directly by WriteText, so the atomic flag alone switches it on
// and off.
ConsoleLogSink consoleSink;
std::atomic<bool> consoleEnabled{true};

// Static initialisation of the engine runs on the thread that starts the program.
const std::thread::id mainThread = std::this_thread::get_id();

// Main thread only.
struct Listeners {
    std::vector<std::pair<Log::ListenerId, Log::Listener>> list;
    Log::ListenerId nextId = 1;
    std::deque<LogEntry> queued; // entries written by a listener while it was called
    bool delivering = false;
};
Listeners& TheListeners()
{
    // Never destroyed: an entry written during program exit still finds it.
    static Listeners* listeners = new Listeners();
    return *listeners;
}

bool IsListening(Log::ListenerId id)
{
    const auto& list = TheListeners().list;
    return std::any_of(list.begin(), list.end(), [id](const auto& l) { return l.first == id; });
}

// Keeps entries in order when listeners log. If A writes entry 2 while handling entry 1, the
// nested call only queues it; B still gets entry 1, then the outer loop gives entry 2 to both.
void Deliver(LogEntry entry)
{
    Listeners& listeners = TheListeners();
    // With nobody listening the entry is dropped, not kept for a later listener.
    if (listeners.list.empty())
        return;
    if (listeners.delivering) {
        listeners.queued.push_back(std::move(entry));
        return;
    }
    listeners.delivering = true;
    listeners.queued.push_back(std::move(entry));
    while (!listeners.queued.empty()) {
        const LogEntry current = std::move(listeners.queued.front());
        listeners.queued.pop_front();
        // A listener may add or remove listeners: walk a copy, and skip any
        // that have been removed meanwhile.
        const auto snapshot = listeners.list;
        // The copy is taken anew for each entry, so a listener added now first hears the next one.
        // It also keeps fn alive if the listener removes itself during the call.
        for (const auto& [id, fn] : snapshot)
            if (IsListening(id))
                fn(current);
    }
    listeners.delivering = false;
}

} // namespace

const char* LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

std::string LogPlace(const LogEntry& entry)
{
    // A string_view must not be built from a null pointer, hence the fallback to an empty name.
    const std::string_view file = entry.where.file_name() ? entry.where.file_name() : "";
    if (file.empty())
        return {};
    const size_t slash = file.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    return fmt::format("{}:{}", base, entry.where.line());
}

std::string FormatLogEntry(const LogEntry& entry, bool withPlace)
{
    std::string text;
    // A context with a name but no class is still shown, as in: object "crystal 3": followed by
    // the message.
    if (!entry.contextClass.empty() || !entry.contextName.empty()) {
        text += entry.contextClass.empty() ? std::string("object") : entry.contextClass;
        text += fmt::format(" \"{}\": ", entry.contextName);
    }
    text += entry.message;
    const std::string place = withPlace ? LogPlace(entry) : std::string();
    if (!place.empty())
        text += " (" + place + ")";
    return text;
}

void ConsoleLogSink::Write(const LogEntry& entry)
{
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(entry.level), FormatLogEntry(entry).c_str());
}

// Remembers whether this sink was the one that switched the console off. A second sink created
// inside the first finds it off already and so does not switch it back on when it ends.
MemoryLogSink::MemoryLogSink(bool silenceConsole) : silenced(silenceConsole && Log::ConsoleEnabled())
{
    Log::AddSink(this);
    if (silenced)
        Log::SetConsoleEnabled(false);
}

MemoryLogSink::~MemoryLogSink()
{
    Log::RemoveSink(this);
    if (silenced)
        Log::SetConsoleEnabled(true);
}

int MemoryLogSink::Count(LogLevel level, std::string_view text) const
{
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
        // An empty text is found in any line, so the default argument counts all entries of the
        // level.
        return e.level == level && FormatLogEntry(e, false).find(text) != std::string::npos;
    }));
}

namespace Log {

void WriteText(LogLevel level, const Object* context, std::string message, SourcePlace where)
{
    LogEntry entry;
    entry.level = level;
    entry.message = std::move(message);
    entry.where = where;
    // Class and name are copied now, because the object may be gone by the time a queued entry is
    // delivered.
    if (context) {
        entry.contextClass = context->Type().name;
        entry.contextName = context->Name();
        entry.context = context->Handle();
    }
    if (consoleEnabled)
        consoleSink.Write(entry);
    // A sink may remove itself while writing; walk a copy.
    std::vector<LogSink*> sinks;
    {
        std::lock_guard lock(SinkMutex());
        sinks = Sinks();
    }
    // The lock is released by now. std::mutex is not recursive, so a sink that logs or removes
    // itself could not do so under it.
    for (LogSink* s : sinks)
        s->Write(entry);
    if (OnMainThread())
        Deliver(std::move(entry));
    else
        MainThreadQueue::Get().Post([queued = std::move(entry)]() mutable { Deliver(std::move(queued)); });
}

void VWrite(LogLevel level, const Object* context, SourcePlace where, fmt::string_view format, fmt::format_args args)
{
    // The format arguments refer to the caller's values, so the text is made here, before delivery
    // can be deferred.
    WriteText(level, context, fmt::vformat(format, args), where);
}

void AddSink(LogSink* sink)
{
    std::lock_guard lock(SinkMutex());
    Sinks().push_back(sink);
}
void RemoveSink(LogSink* sink)
{
    std::lock_guard lock(SinkMutex());
    auto& s = Sinks();
    // Removes every occurrence: a sink added twice is written to twice, but one call takes it out.
    // An unknown sink changes nothing.
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

ListenerId AddListener(Listener listener)
{
    Listeners& listeners = TheListeners();
    const ListenerId id = listeners.nextId++;
    listeners.list.emplace_back(id, std::move(listener));
    return id;
}

void RemoveListener(ListenerId id)
{
    auto& list = TheListeners().list;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& l) { return l.first == id; }), list.end());
}

bool OnMainThread() { return std::this_thread::get_id() == mainThread; }
void SetConsoleEnabled(bool enabled) { consoleEnabled = enabled; }
bool ConsoleEnabled() { return consoleEnabled; }

} // namespace Log
} // namespace engine
