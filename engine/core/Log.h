#pragma once
// The log: three levels, each entry with an optional context object. Sinks
// receive every entry; the console sink is installed by default.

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
} // namespace Log

} // namespace engine
