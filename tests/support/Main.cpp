#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/EngineModule.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/GameModule.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    // Tests read the log through MemoryLogSink; keep the console for failures only.
    engine::Log::SetConsoleEnabled(false);
    // Nothing a test does may touch the player's own data folder.
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("miner-tests-" + std::to_string(::getpid()));
    engine::Paths::SetDataDir(dataDir / "data");
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return result;
}
