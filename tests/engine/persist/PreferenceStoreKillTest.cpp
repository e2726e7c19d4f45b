// A process writing preferences is killed (SIGKILL) at random moments, many
// times over on the same file: the store must open cleanly every time and
// keep every write it had said was on disk (after a flush, or as its worker
// committed on its own). How soon a write reaches the disk depends on the
// disk and the machine's load; the test follows what the store says, not a
// clock.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>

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

// What the child tells the parent after each value it wrote: how many writes
// the store has been handed, and how many of them it says are on disk.
struct Report {
    int32_t n;
    uint64_t made;   // writes so far, this value's two included
    uint64_t onDisk; // of which on disk, the oldest first
    int64_t atNs;
};

std::string Key(int n) { return "k" + std::to_string(n); }

// The child: writes k<n> = n and last = n for n = 0, 1, ... (continuing
// where the file left off) and reports each n. `flushEach`: reports a value
// only once Flush() says it is on disk; otherwise reports it as soon as it
// is set, pacing the writes like a game does, and the store's worker
// commits on its own.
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
        const Report r{n, store.WritesMade(), store.WritesOnDisk(), NowNs()};
        if (write(out, &r, sizeof r) != sizeof r)
            _exit(5);
        if (!flushEach)
            usleep(200);
    }
}

struct KillRun {
    std::vector<Report> reports;
    uint64_t onDisk = 0;   // the most writes the child said were on disk
    int64_t longestNs = 0; // the longest a value waited to be reported on disk
    int status = 0;
};

// Starts a child, waits until it has written a value and its store has said
// that the value is on disk (a commit of its own, without a flush: opening
// the store and committing take synced writes, which a busy disk can make
// last seconds), then kills it at a random moment a little later.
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
    size_t waiting = 0; // the first report not yet known to be on disk
    auto readReports = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        Report r;
        const ssize_t got = read(fds[0], &r, sizeof r);
        if (got != sizeof r)
            return false;
        run.reports.push_back(r);
        run.onDisk = std::max(run.onDisk, r.onDisk);
        for (; waiting < run.reports.size() && run.reports[waiting].made <= run.onDisk; ++waiting)
            run.longestNs = std::max(run.longestNs, r.atNs - run.reports[waiting].atNs);
        return true;
    };
    // (A minute at most: a store that never commits fails the round below.)
    const int64_t giveUpAt = NowNs() + int64_t{60} * 1000000000;
    while ((run.reports.empty() || run.onDisk < run.reports.front().made) && NowNs() < giveUpAt &&
           readReports(60000)) {
    }
    const int64_t killAt = NowNs() + std::uniform_int_distribution<int64_t>(1, flushEach ? 60 : 100)(random) * 1000000;
    while (NowNs() < killAt)
        readReports(1);
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
    while (readReports(0)) {
    }
    close(fds[0]);
    return run;
}

class StoreKill : public PreferenceStoreTest, public testing::WithParamInterface<bool> {};

} // namespace

// What the store said was on disk before the kill is there after it, and
// the file holds the state after one of the writes, never a mix.
TEST_P(StoreKill, EveryPromisedValueSurvivesAndTheFileOpensCleanly)
{
    const bool flushEach = GetParam();
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int kills = 0, promised = 0;
    int64_t longest = 0;
    for (int round = 0; round < KILLS; ++round) {
        const KillRun run = KillOnce(file, flushEach, random);
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "round " << round << ": the child ended by itself (status " << run.status << ")";
        ASSERT_FALSE(run.reports.empty()) << "round " << round << ": the child reported nothing in a minute";
        ASSERT_GE(run.onDisk, run.reports.front().made)
            << "round " << round << ": in a minute the store committed none of the child's writes by itself";
        ++kills;
        longest = std::max(longest, run.longestNs);

        log.Clear();
        ASSERT_EQ(store.Open(file), PreferenceOpen::Opened) << "round " << round;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "round " << round;
        for (const Report& r : run.reports) {
            if (r.made > run.onDisk)
                continue;
            ++promised;
            ASSERT_EQ(store.GetInt(Key(r.n), -1), r.n)
                << "round " << round << ": value " << r.n << " was lost; the store had said its writes (up to "
                << r.made << ") were on disk (" << run.onDisk << " of them)";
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
              << " values the store said were on disk checked, 0 lost (the longest a value waited to be on disk: "
              << longest / 1000000.0 << " ms)\n";
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreKill, testing::Bool(),
                         [](const auto& info) { return info.param ? "FlushedEachWrite" : "SetAndGoOn"; });
