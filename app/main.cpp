// The game's executable: boots the framework and runs frames, in a window or
// headless.

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "CommandLine.h"
#include "engine/EngineModule.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/PlatformEvents.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = argc > 0 ? argv[0] : "miner";
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), parsed.error.c_str(), UsageText(program).c_str());
        return 2;
    }
    const CommandLine& options = parsed.options;
    if (options.help) {
        std::printf("%s", UsageText(program).c_str());
        return 0;
    }

    if (!options.dataDir.empty())
        engine::Paths::SetDataDir(options.dataDir);
    if (!options.assetsDir.empty())
        engine::Resources::SetRoot(std::filesystem::path(options.assetsDir) / "resources");

    engine::RegisterEngineTypes();
    RegisterGameTypes();

    // Headless runs step 1/60 s a frame as fast as they can; others follow
    // the real clock at about 60 frames a second. There is no window yet.
    std::unique_ptr<engine::Clock> clock;
    if (options.headless)
        clock = std::make_unique<engine::SteppedClock>();
    else
        clock = std::make_unique<engine::RealClock>();
    engine::World world(*clock);
    // Headless runs mix sound into memory, in step with the frames; a machine
    // without a sound device falls back to the same.
    engine::AudioDevice::Get().Open(options.headless ? engine::AudioOutput::Loopback : engine::AudioOutput::Auto);

    auto& events = world.System<engine::PlatformEvents>();
    events.Start(!options.headless);

    GameStartup::Boot(world);
    if (!options.frames)
        engine::Log::Info("Running; press Ctrl-C to quit");
    using FrameClock = std::chrono::steady_clock;
    auto nextFrame = FrameClock::now();
    for (long frame = 0; !events.QuitRequested() && (!options.frames || frame < *options.frames); ++frame) {
        world.Frame();
        if (!options.headless) {
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    // Quitting: the save handler and others write what they keep.
    world.NotifyQuit();
    return 0;
}
