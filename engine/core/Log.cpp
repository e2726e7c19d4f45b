#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
std::vector<LogSink*>& Sinks()
{
    static std::vector<LogSink*> sinks;
    return sinks;
}
ConsoleLogSink consoleSink;
bool consoleEnabled = true;

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
} // namespace

void ConsoleLogSink::Write(const LogEntry& entry)
{
    if (entry.contextName.empty())
        std::fprintf(stderr, "[%s] %s\n", LevelName(entry.level), entry.message.c_str());
    else
        std::fprintf(stderr, "[%s] %s (on %s)\n", LevelName(entry.level), entry.message.c_str(),
                     entry.contextName.c_str());
}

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
        return e.level == level && e.message.find(text) != std::string::npos;
    }));
}

namespace Log {

void Write(LogLevel level, std::string_view message, const Object* context)
{
    LogEntry entry;
    entry.level = level;
    entry.message = std::string(message);
    if (context) {
        entry.contextName = context->Name();
        entry.context = context->Handle();
    }
    if (consoleEnabled)
        consoleSink.Write(entry);
    // A sink may remove itself while writing; walk a copy.
    const std::vector<LogSink*> sinks = Sinks();
    for (LogSink* s : sinks)
        s->Write(entry);
}

void Info(std::string_view message, const Object* context) { Write(LogLevel::Info, message, context); }
void Warning(std::string_view message, const Object* context) { Write(LogLevel::Warning, message, context); }
void Error(std::string_view message, const Object* context) { Write(LogLevel::Error, message, context); }

void AddSink(LogSink* sink) { Sinks().push_back(sink); }
void RemoveSink(LogSink* sink)
{
    auto& s = Sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
void SetConsoleEnabled(bool enabled) { consoleEnabled = enabled; }
bool ConsoleEnabled() { return consoleEnabled; }

} // namespace Log
} // namespace engine
