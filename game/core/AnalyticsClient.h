#pragma once
// The analytics client: a local one. It appends events, one JSON object a
// line, to analytics.jsonl in the user's data folder, and sends nothing
// anywhere.

#include <filesystem>
#include <string>

class AnalyticsClient {
public:
    // Once per run; later calls do nothing. Writes a "session_start" event.
    static void Initialize();
    static bool IsInitialized();
    static void LogEvent(const std::string& name);
    static std::filesystem::path FilePath();
    static int InitializeCount(); // for tests: how often Initialize did work
    static void ResetForTests();
};
