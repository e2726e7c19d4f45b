// A process writing preferences is killed (SIGKILL) at random moments, many
// times over on the same file: the store must open cleanly every time and
// keep what it promised to keep.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "support/StoreFixture.h"

using engine::LogLevel;
using engine::PreferenceOpen;
using engine::PreferenceStore;

namespace {

constexpr int KILLS = 40;

int64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What the child tells the parent after each value it wrote.
struct Report {
    int32_t n;
    int64_t atNs;
};

std::string Key(int n) { return "k" + std::to_string(n); }

// The child: writes k<n> = n and last = n for n = 0, 1, ... (continuing
// where the file left off) and reports each n. `flushEach`: reports a value
// only once Flush() says it is on disk; otherwise reports it as soon as it
// is set, pacing the writes like a game does.
[[noreturn]] void Child(const std::filesystem::path& file, int out, bool flushEach)
{
    engine::Log::SetConsoleEnabled(false);
    PreferenceStore store;
    if (store.Open(file) != PreferenceOpen::Opened)
        _exit(3);
    for (int n = store.GetInt("last", -1) + 1;; ++n) {
        store.SetInt(Key(n), n);
        store.SetInt("last", n);
        if (flushEach && !store.Flush())
            _exit(4);
        const Report r{n, NowNs()};
        if (write(out, &r, sizeof r) != sizeof r)
            _exit(5);
        if (!flushEach)
            usleep(200);
    }
}

struct KillRun {
    std::vector<Report> reports;
    int64_t killedAtNs = 0;
    int status = 0;
    int64_t slowestDiskNs = 0; // the slowest synced write beside the store during the run
    int64_t latestWakeNs = 0;  // the longest a thread beside it waited for a processor after a sleep
};

// Times synced writes of one page beside the store while `running`, and how
// late its thread wakes from a short sleep: a commit cannot be faster than
// the disk, nor start before the worker gets a processor, and a loaded
// machine can make either far slower than usual.
class DiskProbe {
public:
    explicit DiskProbe(const std::filesystem::path& folder) : file(folder / "probe")
    {
        thread = std::thread([this] {
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const std::string page(4096, 'p');
            while (fd >= 0 && running.load()) {
                const int64_t start = NowNs();
                if (pwrite(fd, page.data(), page.size(), 0) < 0 || fdatasync(fd) != 0)
                    break;
                const int64_t written = NowNs();
                slowest = std::max(slowest.load(), written - start);
                usleep(2000);
                latestWake = std::max(latestWake.load(), NowNs() - written - 2000000);
            }
            if (fd >= 0)
                close(fd);
        });
    }
    // Stops the probe; its thread is gone before the next fork.
    void Stop(KillRun& run)
    {
        running = false;
        thread.join();
        unlink(file.c_str());
        run.slowestDiskNs = slowest;
        run.latestWakeNs = latestWake;
    }

private:
    std::filesystem::path file;
    std::atomic<bool> running{true};
    std::atomic<int64_t> slowest{0};
    std::atomic<int64_t> latestWake{0};
    std::thread thread;
};

KillRun KillOnce(const std::filesystem::path& file, bool flushEach, std::mt19937& random)
{
    KillRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Child(file, fds[1], flushEach);
    }
    close(fds[1]);
    DiskProbe probe(file.parent_path());
    auto readReports = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        Report r;
        const ssize_t got = read(fds[0], &r, sizeof r);
        if (got != sizeof r)
            return false;
        run.reports.push_back(r);
        return true;
    };
    // Wait for the child to be writing (opening the store takes a few synced
    // writes, which a busy disk can make last seconds), then kill it at a
    // random moment.
    while (run.reports.empty() && readReports(60000)) {
    }
    const int64_t killAt = NowNs() + std::uniform_int_distribution<int64_t>(1, flushEach ? 60 : 100)(random) * 1000000;
    while (NowNs() < killAt)
        readReports(1);
    run.killedAtNs = NowNs();
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
    probe.Stop(run);
    while (readReports(0)) {
    }
    close(fds[0]);
    return run;
}

class StoreKill : public PreferenceStoreTest, public testing::WithParamInterface<bool> {};

} // namespace

TEST_P(StoreKill, EveryPromisedValueSurvivesAndTheFileOpensCleanly)
{
    const bool flushEach = GetParam();
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Values set this long before the kill must be on disk even unflushed.
    // A write waits at most for the worker's next look (2 ms), the commit in
    // progress and its own; on a disk slower than a few milliseconds, or a
    // machine so loaded that a thread waits that long for a processor, it
    // takes longer: the allowance grows by what the probe saw in the run.
    constexpr int64_t GRACE_NS = 50 * 1000000;
    int64_t slowestDisk = 0, latestWake = 0;

    int kills = 0, promised = 0;
    for (int round = 0; round < KILLS; ++round) {
        const KillRun run = KillOnce(file, flushEach, random);
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "round " << round << ": the child ended by itself (status " << run.status << ")";
        ASSERT_FALSE(run.reports.empty()) << "round " << round << ": the child reported nothing in a minute";
        ++kills;

        log.Clear();
        ASSERT_EQ(store.Open(file), PreferenceOpen::Opened) << "round " << round;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "round " << round;
        slowestDisk = std::max(slowestDisk, run.slowestDiskNs);
        latestWake = std::max(latestWake, run.latestWakeNs);
        const int64_t grace = std::max(GRACE_NS, 2 * run.slowestDiskNs + 2 * run.latestWakeNs + 7 * 1000000);
        for (const Report& r : run.reports) {
            if (!flushEach && r.atNs > run.killedAtNs - grace)
                continue;
            ++promised;
            ASSERT_EQ(store.GetInt(Key(r.n), -1), r.n)
                << "round " << round << ": value " << r.n << ", set " << (run.killedAtNs - r.atNs) / 1000000
                << " ms before the kill, was lost (slowest synced write " << run.slowestDiskNs / 1000000
                << " ms, latest wake " << run.latestWakeNs / 1000000 << " ms)";
        }
        // The file holds the state after some write of the run: k0..kM with
        // no gap and nothing after, and `last` is M or (killed between the
        // two writes of a step) M - 1; absent when nothing reached the disk
        // yet, or only k0.
        const int last = store.GetInt("last", -1);
        const int m = store.HasKey(Key(last + 1)) ? last + 1 : last;
        for (int n = 0; n <= m; ++n)
            ASSERT_EQ(store.GetInt(Key(n), -1), n) << "round " << round << ": a gap at " << n;
        EXPECT_EQ(store.Count(), static_cast<size_t>(m + 1) + (store.HasKey("last") ? 1 : 0)) << "round " << round;
        EXPECT_FALSE(store.HasKey(Key(m + 1))) << "round " << round;
        store.Close();
    }
    std::cout << "  " << kills << " kills survived, " << promised
              << " promised values checked, 0 lost (slowest synced write " << slowestDisk / 1000000.0
              << " ms, latest wake " << latestWake / 1000000.0 << " ms)\n";
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreKill, testing::Bool(),
                         [](const auto& info) { return info.param ? "FlushedEachWrite" : "SetAndGoOn"; });
