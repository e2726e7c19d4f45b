#pragma once
// The log: three levels, each entry with an optional context object. Sinks
// receive every entry; the console sink is installed by default.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string contextName;    // name of the context object, empty without one
    ObjectHandle context;       // reads as empty once the object is gone
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Writes to standard error, one line an entry.
class ConsoleLogSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
};

// Keeps every entry, for tests. Installs itself for its lifetime.
class MemoryLogSink : public LogSink {
public:
    explicit MemoryLogSink(bool silenceConsole = true);
    ~MemoryLogSink() override;
    void Write(const LogEntry& entry) override { entries.push_back(entry); }

    // Entries of `level` whose message contains `text`.
    int Count(LogLevel level, std::string_view text = {}) const;
    bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
    void Clear() { entries.clear(); }

    std::vector<LogEntry> entries;

private:
    bool silenced;
};

namespace Log {
void Info(std::string_view message, const Object* context = nullptr);
void Warning(std::string_view message, const Object* context = nullptr);
void Error(std::string_view message, const Object* context = nullptr);
void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The console sink can be switched off (tests, benchmarks).
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();

// Listeners are called on the main thread only, with every entry in the order
// the main thread sees them: an entry written on the main thread reaches them
// inside the call that wrote it; one written on another thread is queued to
// the main-thread queue and reaches them when the frame runs that queue. An
// entry that a listener writes while being called reaches every listener after
// the current one has been delivered. Safe to add and remove from a listener.
using Listener = std::function<void(const LogEntry& entry)>;
using ListenerId = uint64_t;
ListenerId AddListener(Listener listener);
void RemoveListener(ListenerId id);
// The thread the engine was loaded on.
bool OnMainThread();
} // namespace Log

} // namespace engine
