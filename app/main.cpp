// The game's executable: boots the framework and runs frames, in a window or
// headless.

#include <csignal>
#include <cstdio>
#include <memory>

#include "CommandLine.h"
#include "engine/EngineModule.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"

namespace {
volatile std::sig_atomic_t quitRequested = 0;
void OnQuitSignal(int) { quitRequested = 1; }
} // namespace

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

    // There is no window yet: every run is headless, on the stepped clock.
    if (!options.headless)
        engine::Log::Info("No window is available yet: running headless");
    std::unique_ptr<engine::Clock> clock = std::make_unique<engine::SteppedClock>();
    engine::World world(*clock);
    // Headless runs mix sound into memory, in step with the frames; a machine
    // without a sound device falls back to the same.
    engine::AudioDevice::Get().Open(options.headless ? engine::AudioOutput::Loopback : engine::AudioOutput::Auto);

    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);

    GameStartup::Boot(world);
    if (!options.frames)
        engine::Log::Info("Running; press Ctrl-C to quit");
    for (long frame = 0; !quitRequested && (!options.frames || frame < *options.frames); ++frame)
        world.Frame();
    world.NotifyQuit();
    return 0;
}
