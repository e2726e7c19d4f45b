#pragma once
// Counts the errors logged during a run, from any thread, and keeps the
// first one, so a headless run can end with a failure status that says how
// many there were and where the first came from. Warnings are not counted.
// Installs itself as a log sink for its lifetime.

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

class RunErrors : public engine::LogSink {
public:
    RunErrors();
    ~RunErrors() override;
    RunErrors(const RunErrors&) = delete;
    RunErrors& operator=(const RunErrors&) = delete;

    void Write(const engine::LogEntry& entry) override;

    int Count() const { return count.load(); }
    // The first error as the console showed it (with its place), empty without one.
    std::string First() const;
    // "2 errors were logged; the first: ...", empty without any.
    std::string Summary() const;

private:
    std::atomic<int> count{0};
    mutable std::mutex mutex;
    std::string first;
};
