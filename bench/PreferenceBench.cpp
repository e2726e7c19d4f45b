// What the preference store costs the frame, in one run, at stores of 100 to
// 100,000 keys:
//
// - FrameWait/Synchronous: a write committed on the calling thread before it
//   returns (WAL journal, synchronous=FULL, one transaction a write), as the
//   store once did; kept here as the baseline.
// - FrameWait/Queued: the store's write (memory at once, committed on its
//   worker a few milliseconds later).
// - FrameWait/Nothing: the same loop timing nothing, the floor set by the
//   machine's scheduling.
// - Read: a read (answered from memory).
// - Open/Synchronous and Open/Queued: opening the file (the first of these
//   was paid by the first frame that touched the store; the store now opens
//   during boot and reads every value into memory).
// - PauseFlush: a write followed by the wait a pause makes for it.
// - QuitWhileHeld: the same while another program holds the file.
//
// Each write benchmark times WRITES single writes, one per simulated frame
// (a short sleep between them, so the worker commits as it would in a game),
// and reports the median and the worst wait; `frame_share` is the median
// against one 60 Hz frame.
//
//   build/bench/bench_PreferenceBench

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

namespace {

constexpr int WRITES = 1000;
constexpr int FRAME_GAP_US = 300;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

struct TempFolder {
    TempFolder()
    {
        char pattern[] = "/tmp/prefs-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A store file holding `keys` values, the way the store lays them out.
std::filesystem::path MakeStore(const TempFolder& folder, int keys)
{
    const std::filesystem::path file = folder.path / "prefs.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT "
                 "ROWID; BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO preferences VALUES(?1, ?2)", -1, &insert, nullptr);
    for (int i = 0; i < keys; ++i) {
        const std::string key = "Pickaxe" + std::to_string(i) + "top";
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
}

void Summarise(benchmark::State& state, std::vector<double>& seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["median_us"] = median * 1e6;
    state.counters["worst_us"] = seconds.back() * 1e6;
    state.counters["frame_share"] = median / FRAME_SECONDS;
}

// Times `op` once per iteration, one simulated frame apart.
template <class Op>
void TimeEach(benchmark::State& state, Op&& op)
{
    std::vector<double> seconds;
    seconds.reserve(WRITES);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op(i++);
        const auto end = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
        usleep(FRAME_GAP_US);
    }
    Summarise(state, seconds);
}

// The write as it used to be: committed on the calling thread.
struct SynchronousStore {
    explicit SynchronousStore(const std::filesystem::path& file)
    {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_busy_timeout(db, 2000);
        sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db,
                           "INSERT INTO preferences(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value "
                           "= excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    }
    ~SynchronousStore()
    {
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    bool SetInt(const char* key, int value)
    {
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert, 2, value);
        const int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        return rc == SQLITE_DONE;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

// The same loop timing nothing: how much of a worst case is the machine's own
// scheduling rather than the store.
void FrameWaitNothing(benchmark::State& state)
{
    TimeEach(state, [&](int i) { benchmark::DoNotOptimize(i); });
}

void FrameWaitSynchronous(benchmark::State& state)
{
    TempFolder folder;
    SynchronousStore store(MakeStore(folder, static_cast<int>(state.range(0))));
    TimeEach(state, [&](int i) { store.SetInt("CurrentMoney", i); });
}

void FrameWaitQueued(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    TempFolder folder;
    engine::PreferenceStore store;
    if (store.Open(MakeStore(folder, static_cast<int>(state.range(0)))) != engine::PreferenceOpen::Opened) {
        state.SkipWithError("the store could not be opened on disk");
        return;
    }
    TimeEach(state, [&](int i) { store.SetInt("CurrentMoney", i); });
    store.Flush();
}

void Read(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    TempFolder folder;
    engine::PreferenceStore store;
    store.Open(MakeStore(folder, static_cast<int>(state.range(0))));
    store.SetInt("CurrentMoney", 1);
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.GetInt("CurrentMoney", 0));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    Summarise(state, seconds);
}

// Times opening; closing (at quit) is not part of it.
template <class Opener>
void TimeOpen(benchmark::State& state, Opener&& open)
{
    TempFolder folder;
    const auto file = MakeStore(folder, static_cast<int>(state.range(0)));
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto store = open(file);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
        store.reset();
    }
    Summarise(state, seconds);
}

void OpenSynchronous(benchmark::State& state)
{
    TimeOpen(state, [](const std::filesystem::path& file) { return std::make_unique<SynchronousStore>(file); });
}

void OpenQueued(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    TimeOpen(state, [](const std::filesystem::path& file) {
        auto store = std::make_unique<engine::PreferenceStore>();
        store->Open(file);
        return store;
    });
}

void PauseFlush(benchmark::State& state)
{
    engine::Log::SetConsoleEnabled(false);
    TempFolder folder;
    engine::PreferenceStore store;
    store.Open(MakeStore(folder, static_cast<int>(state.range(0))));
    TimeEach(state, [&](int i) {
        store.SetInt("CurrentMoney", i);
        store.Flush();
    });
}

// The write a quit makes while another program holds the file for writing:
// the old write waited out its two-second busy timeout; the store's flush
// gives up after one short wait and keeps the value for the next start's
// pause.
template <class Write>
void HeldWrite(benchmark::State& state, Write&& write)
{
    engine::Log::SetConsoleEnabled(false);
    TempFolder folder;
    const auto file = MakeStore(folder, 100);
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO preferences VALUES('theirs', 1)", nullptr, nullptr, nullptr);
    std::vector<double> seconds;
    int i = 0;
    write(file, [&](auto&& op) {
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            op(i++);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(s);
            seconds.push_back(s);
        }
    });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    Summarise(state, seconds);
}

void QuitWhileHeldSynchronous(benchmark::State& state)
{
    HeldWrite(state, [](const std::filesystem::path& file, auto&& timeEach) {
        SynchronousStore store(file);
        timeEach([&](int i) { store.SetInt("CurrentMoney", i); });
    });
}

void QuitWhileHeldQueued(benchmark::State& state)
{
    HeldWrite(state, [](const std::filesystem::path& file, auto&& timeEach) {
        engine::PreferenceStore store;
        store.Open(file);
        timeEach([&](int i) {
            store.SetInt("CurrentMoney", i);
            store.Flush();
        });
    });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int keys : {100, 1000, 10000, 100000})
        b->Arg(keys);
    b->ArgName("keys")->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(FrameWaitNothing)
    ->Name("FrameWait/Nothing")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(WRITES);
BENCHMARK(FrameWaitSynchronous)->Name("FrameWait/Synchronous")->Apply(Sizes)->Iterations(WRITES);
BENCHMARK(FrameWaitQueued)->Name("FrameWait/Queued")->Apply(Sizes)->Iterations(WRITES);
BENCHMARK(Read)->Apply(Sizes)->Iterations(WRITES);
BENCHMARK(OpenSynchronous)->Name("Open/Synchronous")->Apply(Sizes)->Iterations(5);
BENCHMARK(OpenQueued)->Name("Open/Queued")->Apply(Sizes)->Iterations(5);
BENCHMARK(PauseFlush)->Apply(Sizes)->Iterations(200);

BENCHMARK(QuitWhileHeldSynchronous)
    ->Name("QuitWhileHeld/Synchronous")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(QuitWhileHeldQueued)
    ->Name("QuitWhileHeld/Queued")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
