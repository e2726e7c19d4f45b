// The cost of starting a sound, and of a frame while 32 sounds play, beside
// the same frame with nothing playing. Sound is mixed through the loopback
// output: a frame with something playing mixes its 1/60 s of audio, a silent
// one that nobody captures mixes nothing (BM_FrameSilent_Reference mixes it
// anyway, as every frame once did).
//
//   bench_SoundBench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/EngineModule.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameModule.h"
#include "game/audio/SoundAsset.h"
#include "game/audio/SoundManager.h"
#include "game/core/ConfigHandler.h"
#include "game/core/PersistentBehaviourSetup.h"

using namespace engine;

namespace {

constexpr int SOUNDS = 32;

std::unique_ptr<AudioClip> Tone(float seconds)
{
    std::vector<float> s(static_cast<size_t>(seconds * AudioDevice::LOOPBACK_RATE));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.2f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / AudioDevice::LOOPBACK_RATE);
    return AudioClip::FromSamples("tone", s, 1, AudioDevice::LOOPBACK_RATE);
}

// A world on a stepped clock with the sound manager of the game's own
// configuration, and a sound with a fade-in, a fade-out and loop points.
struct SoundWorld {
    SoundWorld()
    {
        ConfigHandler::ClearCache();
        PersistentBehaviourSetup::CreatePersistentInstance(SoundManager::StaticType());
        clip = Tone(10.0f);
        sound.MutableSoundData() = SoundData(clip.get(), 1.0f, 0.5f, 0.05f, 0.05f, true, Vec4(1, 9, 0, 10));
        world.Frame();
    }
    SteppedClock clock;
    World world{clock};
    std::unique_ptr<AudioClip> clip;
    SoundAsset sound;

    // Stops every sound and steps until all have completed.
    void StopAll()
    {
        for (const auto& h : SoundManager::Instance()->GetCurrentHandles())
            h->Stop();
        while (!SoundManager::Instance()->GetCurrentHandles().empty())
            world.Frame();
    }
};

void BM_PlayOnce(benchmark::State& state)
{
    SoundWorld w;
    for (auto _ : state) {
        for (int i = 0; i < SOUNDS; ++i)
            benchmark::DoNotOptimize(SoundManager::PlayOnce(&w.sound));
        state.PauseTiming();
        w.StopAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SOUNDS);
}
BENCHMARK(BM_PlayOnce)->Unit(benchmark::kMicrosecond);

// At the pool's limit every new sound ends the oldest one first.
void BM_PlayOnceAtTheLimit(benchmark::State& state)
{
    SoundWorld w;
    for (int i = 0; i < 64; ++i)
        SoundManager::PlayOnce(&w.sound);
    for (auto _ : state)
        for (int i = 0; i < SOUNDS; ++i)
            benchmark::DoNotOptimize(SoundManager::PlayOnce(&w.sound));
    state.SetItemsProcessed(state.iterations() * SOUNDS);
    state.counters["pool"] = static_cast<double>(SoundManager::Instance()->GetSources().size());
}
BENCHMARK(BM_PlayOnceAtTheLimit)->Unit(benchmark::kMicrosecond);

// A frame in which nothing plays and nobody captures: nothing is mixed.
void BM_FrameSilent(benchmark::State& state)
{
    SoundWorld w;
    for (auto _ : state)
        w.world.Frame();
}
BENCHMARK(BM_FrameSilent)->Unit(benchmark::kMicrosecond);

// The same frame as it was: its 1/60 s of silence mixed all the same.
void BM_FrameSilent_Reference(benchmark::State& state)
{
    SoundWorld w;
    AudioDevice& device = AudioDevice::Get();
    for (auto _ : state) {
        w.world.Frame();
        device.Render(AudioDevice::LOOPBACK_RATE / 60);
    }
}
BENCHMARK(BM_FrameSilent_Reference)->Unit(benchmark::kMicrosecond);

void BM_FrameWith32Sounds(benchmark::State& state)
{
    SoundWorld w;
    for (int i = 0; i < SOUNDS; ++i)
        SoundManager::PlayOnce(&w.sound);
    w.world.Frames(10); // past the fade-ins
    for (auto _ : state)
        w.world.Frame();
    state.counters["playing"] = static_cast<double>(SoundManager::Instance()->GetCurrentHandles().size());
}
BENCHMARK(BM_FrameWith32Sounds)->Unit(benchmark::kMicrosecond);

// What opening the output costs the thread that asks for it: the whole
// opening (background=0), or only starting it on a thread of its own
// (background=1; the opening itself, joined by Close, is not timed).
void BM_OpenOutput(benchmark::State& state)
{
    const bool background = state.range(0) != 0;
    AudioDevice& device = AudioDevice::Get();
    for (auto _ : state) {
        state.PauseTiming();
        device.Close();
        state.ResumeTiming();
        if (background)
            device.OpenInBackground(AudioOutput::Loopback);
        else
            device.Open(AudioOutput::Loopback);
        state.PauseTiming();
        device.IsOpen(); // waits for the opening
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOutput)->ArgName("background")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterEngineTypes();
    RegisterGameTypes();
    Log::SetConsoleEnabled(false);
    AudioDevice::Get().Open(AudioOutput::Loopback);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
