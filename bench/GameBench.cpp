// The real game, booted from the real content as the executable does, side
// by side with the goals it is held to:
// - a headless frame of play without drawing (goal: under 1% of a 60 Hz
//   frame, 167 us): the miner standing in the game, running with the button
//   held, and the bot playing (mining, selling, buying);
// - a drawn frame at 720x1280 on the software renderer, offscreen (goal:
//   under 16.7 ms), the frame's steps and its drawing until GL has finished,
//   standing and running;
// - heap allocations in a steady frame of play (goal: 0), for the same three
//   kinds of play;
// - cold start to the first frame of play (goal: under 0.5 s): as a new
//   process of the executable (start, the first frame of play, quit), and in
//   this process (a new world, the boot, frames until the gameplay and UI
//   scenes are in and a frame of them has run; the files read and the
//   font's glyphs are warm by then, so it is the floor under the other),
//   each with and without drawing;
// - a restart: the game manager's restart until the new gameplay scene is
//   in and a frame of it has run.
// Figures to read: the time of each, and share_of_goal (1 = at the goal).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "WorldInput.h"
#include "engine/EngineModule.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"
#include "game/flow/GameManager.h"
#include "game/scenes/SceneHandler.h"

#include "AllocationCounter.h"

extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr double FRAME_60HZ_US = 1e6 / 60.0;

enum Play { Standing = 0, Running = 1, Bot = 2 };

fs::path DataRoot() { return fs::temp_directory_path() / ("miner-game-bench-" + std::to_string(::getpid())); }

// The data folders of the runs go when the program does.
struct RemoveDataAtExit {
    ~RemoveDataAtExit()
    {
        std::error_code ec;
        fs::remove_all(DataRoot(), ec);
    }
} removeDataAtExit;

void Once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    counting = false; // only the frames measured count
    Log::SetConsoleEnabled(false);
    RegisterEngineTypes();
    RegisterGameTypes();
    AudioDevice::Get().OpenInBackground(AudioOutput::Loopback);
}

InputTargetSpec Element(const char* name)
{
    InputTargetSpec t;
    t.kind = InputTargetSpec::Kind::Element;
    t.name = name;
    return t;
}

bool GameIn()
{
    return SceneHandler::IsSceneLoaded("Gameplay") && SceneHandler::IsSceneLoaded("UI") &&
           SceneHandler::ActiveOperations().empty();
}

// The game as the executable runs it headless, from a fresh data folder.
struct Game {
    SteppedClock clock;
    std::unique_ptr<World> world;
    std::unique_ptr<GraphicsContext> context;
    std::unique_ptr<WorldInput> input;
    std::unique_ptr<Autoplay> bot;
    std::string error;

    // Boots and runs frames until the game's scenes are in and one frame of
    // them has run; false (with `error`) when they do not come. Drawn with
    // `samples` MSAA samples, or as the game asks when negative (4 of a GPU,
    // none of the software renderer).
    bool Boot(bool draw, int samples = -1)
    {
        Once();
        static int runs = 0;
        const fs::path data = DataRoot() / std::to_string(runs++);
        fs::remove_all(data);
        Paths::SetDataDir(data);
        Random::InitState(1);
        world = std::make_unique<World>(clock);
        world->System<PlatformEvents>().Start(false);
        if (draw) {
            context = CreateOffscreenContext(
                {.width = 720, .height = 1280, .samples = samples < 0 ? 4 : samples, .samplesOnSoftware = samples >= 0},
                error);
            if (!context)
                return false;
            world->System<RenderSystem>().SetContext(context.get());
        }
        GameStartup::Boot(*world);
        for (int i = 0; i < 600 && !GameIn(); ++i)
            world->Frame();
        if (!GameIn()) {
            error = "the gameplay and UI scenes did not load in 600 frames";
            return false;
        }
        world->Frame();
        input = std::make_unique<WorldInput>(*world);
        return true;
    }

    // Starts play (the start panel's button) and settles into `play`.
    void StartPlaying(Play play)
    {
        for (int i = 0; i < 30; ++i)
            world->Frame(); // the start panel pops out
        if (input->Press(Element("PlayButton"))) {
            world->Frame();
            input->Release(Element("PlayButton"));
        }
        if (play == Running)
            input->Press(Element("MoveButton"));
        if (play == Bot)
            bot = std::make_unique<Autoplay>(*world);
        for (int i = 0; i < 240; ++i)
            Frame(); // warm: pools fill, routines settle, the miner is on his way
    }

    void Frame()
    {
        if (bot)
            bot->Step();
        world->Frame();
    }

    ~Game()
    {
        if (world)
            world->System<RenderSystem>().SetContext(nullptr);
        world.reset();
    }
};

const char* PlayName(int64_t play) { return play == Standing ? "standing" : play == Running ? "running" : "bot"; }

// One headless frame of play, no drawing.
void BM_HeadlessFrame(benchmark::State& state)
{
    Game game;
    if (!game.Boot(false)) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.StartPlaying(static_cast<Play>(state.range(0)));
    for (auto _ : state)
        game.Frame();
    state.SetLabel(PlayName(state.range(0)));
    state.counters["share_of_goal"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * FRAME_60HZ_US * 0.01 * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeadlessFrame)->ArgName("play")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The heap allocations of a frame of play, counted over 3600 frames, a
// minute: long enough for the bot to mine a full stack, sell it, collect the
// money and buy (the program's other threads included: the store's writer,
// the sound mixer). The bot moves on to the next level when nothing in the
// mine is in his pickaxe's reach: the frames of that load (from the request
// until the scenes are in, and the first frame of the new level) are counted
// apart, as loading is not play. MINER_ALLOC_TRACE (AllocationCounter.h)
// shows where they come from; each frame is marked in the trace as play or
// loading, and bench/alloc_summary.py leaves the loading frames out.
void BM_FrameAllocations(benchmark::State& state)
{
    Game game;
    if (!game.Boot(false)) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.StartPlaying(static_cast<Play>(state.range(0)));
    long frames = 0, worst = 0, allocating = 0, made = 0;
    long loadingFrames = 0, madeLoading = 0, loads = 0;
    bool wasLoading = false;
    counting = true;
    for (auto _ : state) {
        counting = false; // the look at the scenes is the bench's own
        const bool inBefore = GameIn();
        counting = true;
        const long at = allocations.load();
        game.Frame();
        const long n = allocations.load() - at;
        counting = false;
        const bool inAfter = GameIn();
        counting = true;
        loads += inBefore && !inAfter ? 1 : 0;
        const bool loading = !inBefore || !inAfter || wasLoading;
        wasLoading = !inBefore || !inAfter;
        TraceMark(loading ? "== frame loading\n" : "== frame play\n");
        if (loading) {
            ++loadingFrames;
            madeLoading += n;
            continue;
        }
        made += n;
        worst = std::max(worst, n);
        allocating += n > 0 ? 1 : 0;
        ++frames;
    }
    counting = false;
    state.SetLabel(PlayName(state.range(0)));
    state.counters["allocations_per_frame"] = static_cast<double>(made) / static_cast<double>(std::max(1L, frames));
    state.counters["frames_that_allocate"] = static_cast<double>(allocating);
    state.counters["most_in_a_frame"] = static_cast<double>(worst);
    state.counters["level_loads"] = static_cast<double>(loads);
    state.counters["loading_frames"] = static_cast<double>(loadingFrames);
    state.counters["allocations_loading"] = static_cast<double>(madeLoading);
}
BENCHMARK(BM_FrameAllocations)->ArgName("play")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(3600);
// The bot's first fifteen minutes, up to the Diamond pickaxe: every
// purchase, each pickaxe kind's first swings, the next levels.
BENCHMARK(BM_FrameAllocations)->ArgName("play")->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(54000);

// A frame of play drawn offscreen at 720x1280 on the software renderer: the
// frame's steps, then its drawing until GL has finished it. Arguments: the
// MSAA samples asked for (-1: as the game asks, which on the software
// renderer is none), whether the shadow map and the UI are drawn, and
// the play: standing (the miner idles, so the shadow map is drawn again
// only where he was and is) or running with the button held (the camera
// follows him, so all of the map is drawn again). The game as it is comes
// first, the rest show where the time goes.
void BM_DrawnFrame(benchmark::State& state)
{
    Game game;
    if (!game.Boot(true, static_cast<int>(state.range(0)))) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    const Play play = static_cast<Play>(state.range(3));
    game.StartPlaying(play);
    RenderSystem& render = game.world->System<RenderSystem>();
    render.settings.shadows = state.range(1) != 0;
    if (state.range(2) == 0) {
        std::vector<Canvas*> canvases;
        game.world->FindComponents(canvases);
        for (Canvas* c : canvases)
            c->GetObject().SetActive(false);
    }
    for (int i = 0; i < 10; ++i) { // shaders build, buffers grow
        game.Frame();
        render.DrawFrame();
        game.context->Finish();
    }
    double cpu = 0;
    int reused = 0, part = 0;
    const std::clock_t processStart = std::clock();
    for (auto _ : state) {
        game.Frame();
        render.DrawFrame();
        game.context->Finish();
        const RenderStats& st = render.Stats();
        cpu += st.cpuMilliseconds;
        reused += st.shadowMapReused ? 1 : 0;
        part += st.shadowMapPart ? 1 : 0;
    }
    const RenderStats& st = render.Stats();
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(PlayName(play));
    state.counters["samples"] = game.context->Samples();
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["triangles"] = st.triangles;
    state.counters["shadowDrawCalls"] = st.shadowDrawCalls;
    state.counters["shadowTriangles"] = st.shadowTriangles;
    state.counters["shadowMapReused"] = reused / n; // share of the frames
    state.counters["shadowMapPart"] = part / n;
    state.counters["drawCpuMs"] = cpu / n;
    // CPU time of every thread of the process (the software renderer's included), a frame.
    state.counters["processCpuMs"] = 1000.0 * static_cast<double>(std::clock() - processStart) / CLOCKS_PER_SEC / n;
    state.counters["share_of_goal"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_60HZ_US * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawnFrame)
    ->ArgNames({"samples", "shadows", "ui", "play"})
    ->Args({-1, 1, 1, Standing})
    ->Args({-1, 1, 1, Running})
    ->Args({4, 1, 1, Standing})
    ->Args({4, 1, 1, Running})
    ->Args({0, 0, 1, Running})
    ->Args({0, 1, 0, Running})
    ->Args({0, 0, 0, Running})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60);

// In this process: a new world, the boot, and frames until the game is in
// and one frame of it has run (the types are registered once, before).
void BM_ColdStartInProcess(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    int frames = 0;
    for (auto _ : state) {
        auto game = std::make_unique<Game>();
        if (!game->Boot(draw)) {
            state.SkipWithError(game->error.c_str());
            return;
        }
        if (draw) {
            game->world->System<RenderSystem>().DrawFrame();
            game->context->Finish();
        }
        frames = static_cast<int>(game->world->time.frameCount);
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.SetLabel(draw ? "drawn" : "headless");
    state.counters["frames"] = frames;
    state.counters["share_of_goal"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.5,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColdStartInProcess)->ArgName("drawn")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A new process of the executable: start, the game in and one frame of it,
// then quit (the save and teardown are in the figure too).
void BM_ColdStartProcess(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    const fs::path dir = DataRoot() / "process";
    std::vector<std::string> args = {MINER_EXECUTABLE, "--headless", "--frames", "3", "--data-dir", ""};
    if (draw) {
        args.push_back("--screenshot");
        args.push_back("0.03:" + (dir / "first.png").string());
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        args[5] = (dir / "data").string();
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        state.ResumeTiming();
        pid_t pid = 0;
        int status = 0;
        const bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                        ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ok) {
            state.SkipWithError("the executable failed");
            return;
        }
    }
    state.SetLabel(draw ? "drawn" : "headless");
    state.counters["share_of_goal"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.5,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColdStartProcess)->ArgName("drawn")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The game manager's restart, until the new gameplay scene is in and a frame
// of it has run.
void BM_Restart(benchmark::State& state)
{
    Game game;
    if (!game.Boot(false)) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.StartPlaying(Standing);
    int frames = 0;
    for (auto _ : state) {
        std::vector<GameManager*> managers;
        game.world->FindComponents(managers);
        if (managers.empty()) {
            state.SkipWithError("no game manager");
            return;
        }
        const SceneHandle old = SceneHandler::GetSceneByName("Gameplay");
        managers.front()->RestartGame();
        frames = 0;
        while ((old.IsValid() || !GameIn()) && frames < 600) {
            game.world->Frame();
            ++frames;
        }
        game.world->Frame();
        ++frames;
        if (old.IsValid()) {
            state.SkipWithError("the restart did not finish in 600 frames");
            return;
        }
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_Restart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
