/*
 * Keeps the running error count in an atomic and the first error's text under a mutex.
 */
#include "RunErrors.h"

#include <fmt/format.h>

RunErrors::RunErrors() { engine::Log::AddSink(this); }

RunErrors::~RunErrors() { engine::Log::RemoveSink(this); }

void RunErrors::Write(const engine::LogEntry& entry)
{
    if (entry.level != engine::LogLevel::Error)
        return;
    std::lock_guard lock(mutex);
    // fetch_add returns the old value, so only the entry that finds 0 stores its text.
    if (count.fetch_add(1) == 0)
        first = engine::FormatLogEntry(entry);
}

std::string RunErrors::First() const
{
    std::lock_guard lock(mutex);
    return first;
}

std::string RunErrors::Summary() const
{
    const int n = Count();
    if (n == 0)
        return {};
    return fmt::format("{} {} logged; the first: {}", n, n == 1 ? "error was" : "errors were", First());
}
