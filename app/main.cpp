// The game's executable: boots the framework and runs frames, in a window or
// headless.

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

#include "Autoplay.h"
#include "CommandLine.h"
#include "InputScript.h"
#include "RunErrors.h"
#include "StateDump.h"
#include "WebBridge.h"
#include "WorldInput.h"
#include "engine/EngineModule.h"
#include "engine/audio/AudioDevice.h"
#include "engine/camera/Screen.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/scene/AssetPaths.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/PersistentFolder.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"

namespace {
// SIGUSR1 asks for the state dump now, between two frames (a test driving a
// window reads the game's state while it runs).
volatile std::sig_atomic_t dumpRequested = 0;
void OnDumpSignal(int) { dumpRequested = 1; }

// Boots the game and runs its frames; the exit status of the run itself.
// `windowed` tells whether it drew in a window. The world and everything in
// it are gone when this returns, so errors of the teardown count too.
int Play(const CommandLine& options, InputScript script, bool& windowed)
{
    // A window where there is a display; without one the game runs headless
    // (on the real clock, drawing nothing unless a picture is asked for).
    // MSAA (4x) only where a GPU draws, unless --msaa says otherwise.
    std::unique_ptr<engine::GraphicsContext> graphics;
    if (!options.headless) {
        std::string why;
        engine::WindowOptions windowOptions;
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.samples = options.msaa.value_or(4);
        windowOptions.samplesOnSoftware = options.msaa.has_value();
        graphics = engine::Window::Open(windowOptions, why);
        windowed = graphics != nullptr;
        if (graphics)
            engine::Log::Info("Drawing in a window: {}", graphics->Description());
        else
            std::fprintf(stderr, "no display: running headless (%s)\n", why.c_str());
    }
    // A headless run draws offscreen only when it is asked for pictures.
    if (!graphics && !options.screenshots.empty()) {
        std::string why;
        graphics = engine::CreateOffscreenContext({.width = options.width,
                                                   .height = options.height,
                                                   .samples = options.msaa.value_or(4),
                                                   .samplesOnSoftware = options.msaa.has_value()},
                                                  why);
        if (!graphics)
            engine::Log::Error("--screenshot: no offscreen drawing here ({}); no picture is saved", why);
    }
    // A picture that is not saved fails the run, as a dump that is not written does.
    bool shotsSaved = options.screenshots.empty() || graphics;
    auto shotDone = [&shotsSaved](bool ok, const std::string& error) {
        if (!ok) {
            engine::Log::Error("--screenshot: {}", error);
            shotsSaved = false;
        }
    };

    // Headless runs step 1/60 s a frame as fast as they can; others follow
    // the real clock at about 60 frames a second.
    std::unique_ptr<engine::Clock> clock;
    if (options.headless)
        clock = std::make_unique<engine::SteppedClock>();
    else
        clock = std::make_unique<engine::RealClock>();
    engine::World world(*clock);
    // Headless runs mix sound into memory, in step with the frames; a machine
    // without a sound device falls back to the same. Opening takes a few
    // milliseconds: it goes on beside the boot.
    engine::AudioDevice::Get().OpenInBackground(options.headless ? engine::AudioOutput::Loopback
                                                                 : engine::AudioOutput::Auto);

    auto& events = world.System<engine::PlatformEvents>();
    events.Start(!options.headless);
    auto& render = world.System<engine::RenderSystem>();
    render.SetContext(graphics.get());
    // With nothing drawn, the screen the UI lays out on and the input script's
    // points count on is still the size asked for.
    if (!graphics)
        engine::Screen::SetSize(options.width, options.height);

    // The player's folder is ready at once on a desktop; in a browser it is
    // loaded from the browser's storage first, and the game boots when it is.
    bool dataReady = false;
    engine::PersistentFolder::Mount(engine::Paths::DataDir(), [&dataReady] { dataReady = true; });
    // A page that is hidden gets no frames: pause (and so save) right away.
    engine::PersistentFolder::OnPageHidden([&events](bool hidden) { events.SetPaused(hidden); });
    InstallWebBridge(world);
    bool booted = dataReady;
    if (booted)
        GameStartup::Boot(world);
    const std::optional<long> frameLimit = FrameLimit(options);
    if (!frameLimit)
        engine::Log::Info("Running; press Ctrl-C to quit");
    // Scripted input and the bot act at the start of each frame, before the
    // frame's own steps, as a touch would.
    InputPlayback playback(std::move(script));
    WorldInput input(world);
    input.pointsAndKeys = FeedEngineInput(world);
    // Each picture is of the frame at its time (60 frames a second).
    std::vector<std::pair<long, std::string>> shots;
    for (const ScreenshotRequest& r : options.screenshots)
        shots.emplace_back(static_cast<long>(std::llround(r.seconds * 60.0)), r.file);
    std::unique_ptr<Autoplay> bot = options.autoplay ? std::make_unique<Autoplay>(world) : nullptr;
    long frame = 0;
    // A window waits for vsync when it presents; the loop also keeps to the
    // target frame rate (60, or the display's with FPSUnlock) where it does not.
    engine::RunMainLoop(
        [&]() -> bool {
            if (!booted) {
                if (!dataReady)
                    return true;
                GameStartup::Boot(world);
                booted = true;
            }
            if (events.QuitRequested() || (frameLimit && frame >= *frameLimit))
                return false;
            if (dumpRequested) {
                dumpRequested = 0;
                WriteStateDump(world, options.dumpStateFile);
            }
            playback.Step(frame, input);
            if (bot)
                bot->Step();
            for (const auto& [at, file] : shots)
                if (at == frame && graphics)
                    render.RequestScreenshot(file, shotDone);
            world.Frame();
            if (frame == 0)
                engine::AnnounceFirstFrame();
            ++frame;
            return true;
        },
        !options.headless);
    // Pictures asked for past the end of the run are taken of the last frame.
    for (const auto& [at, file] : shots)
        if (at >= frameLimit.value_or(0) && graphics) {
            render.RequestScreenshot(file, shotDone);
            render.DrawFrame();
        }
    // Quitting (or the window closed): the save handler and others write what they keep.
    world.NotifyQuit();
    render.SetContext(nullptr);
    if (!options.dumpStateFile.empty() && !WriteStateDump(world, options.dumpStateFile))
        return 1;
    return shotsSaved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = argc > 0 ? argv[0] : "miner";
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\nRun \"%s --help\" for the options.\n", program.c_str(), parsed.error.c_str(),
                     program.c_str());
        return 2;
    }
    const CommandLine& options = parsed.options;
    if (options.help) {
        std::printf("%s", UsageText(program).c_str());
        return 0;
    }

    InputScript script;
    if (!options.inputFile.empty()) {
        InputScriptError error;
        if (!ReadInputScript(options.inputFile, script, error)) {
            std::fprintf(stderr, "%s: --input: %s\n", program.c_str(), error.Message(options.inputFile).c_str());
            return 2;
        }
    }
    if (const std::string error = CheckPaths(options); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    // Errors logged from here on fail a run without a window (content that
    // does not load, a broken reference); a window plays on through them.
    RunErrors errors;
    if (options.seed)
        engine::Random::InitState(*options.seed);
#ifdef SIGUSR1
    if (!options.dumpStateFile.empty())
        std::signal(SIGUSR1, OnDumpSignal);
#endif

    if (!options.dataDir.empty())
        engine::Paths::SetDataDir(options.dataDir);
    if (!options.assetsDir.empty())
        engine::AssetPaths::UseContentFolder(options.assetsDir);

    engine::RegisterEngineTypes();
    RegisterGameTypes();

    bool windowed = false;
    int status = Play(options, std::move(script), windowed);
    if (!windowed && errors.Count() > 0) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), errors.Summary().c_str());
        if (status == 0)
            status = 1;
    }
    return status;
}
