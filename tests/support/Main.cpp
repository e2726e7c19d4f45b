#include <gtest/gtest.h>

#include "engine/EngineModule.h"
#include "engine/core/Log.h"
#include "game/GameModule.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    // Tests read the log through MemoryLogSink; keep the console for failures only.
    engine::Log::SetConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
