/*
 * Keeps one started flag for the whole process and appends timestamped events to a local file.
 * Initialize must come first, since events logged before it are dropped without a message.
 */
#include "game/core/AnalyticsClient.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace {
bool initialized = false;
int initializeCount = 0;
} // namespace

std::filesystem::path AnalyticsClient::FilePath() { return engine::Paths::DataDir() / "analytics.jsonl"; }

void AnalyticsClient::Initialize()
{
    if (initialized)
        return;
    // Set before the first event is logged, because LogEvent returns early while the flag is
    // false.
    initialized = true;
    ++initializeCount;
    LogEvent("session_start");
}

bool AnalyticsClient::IsInitialized() { return initialized; }

void AnalyticsClient::LogEvent(const std::string& name)
{
    if (!initialized || !engine::Paths::EnsureDataDir())
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const nlohmann::json line = {
        {"event", name},
        {"time", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()},
    };
    // Append mode keeps earlier lines, and the file closes on return, so no handle is held between
    // events.
    std::ofstream out(FilePath(), std::ios::app);
    if (!out) {
        engine::Log::Warning("Analytics events cannot be written to {}", FilePath().string());
        return;
    }
    out << line.dump() << '\n';
}

int AnalyticsClient::InitializeCount() { return initializeCount; }

void AnalyticsClient::ResetForTests()
{
    initialized = false;
    initializeCount = 0;
}
