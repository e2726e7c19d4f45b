#pragma once
// Counts the program's heap allocations, for benchmarks that show a steady
// frame allocates nothing. Include it in exactly one file of a benchmark
// binary (each bench/*.cpp is its own binary): it replaces operator new.
//
//   allocations = 0;            // or remember the value before
//   ... the frames to measure ...
//   long made = allocations.load();
//
// `counting` can switch the count off around set-up work.
//
// To find where counted allocations come from, run the benchmark with
// MINER_ALLOC_TRACE=FILE: each one counted writes its size and a backtrace
// to FILE; bench/alloc_summary.py groups them by caller.

// The replaced operator new pairs malloc with free; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<long> allocations{0};
bool counting = true;

// The file MINER_ALLOC_TRACE names, opened at the first use; -1 without one.
int TraceFd()
{
    static const int fd = [] {
        const char* path = std::getenv("MINER_ALLOC_TRACE");
        return path ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }();
    return fd;
}
// A line of the benchmark's own in the trace, such as a frame's mark.
[[maybe_unused]] void TraceMark(const char* text)
{
    if (const int fd = TraceFd(); fd >= 0 && write(fd, text, std::strlen(text)) < 0)
        return; // a trace cut short only loses marks
}
// Writes the size and the call stack of a counted allocation to the file
// MINER_ALLOC_TRACE names, if it does; allocations of the tracing itself
// are not traced.
void TraceAllocation(std::size_t n)
{
    thread_local bool inside = false;
    if (inside)
        return;
    inside = true;
    const int fd = TraceFd();
    if (fd < 0) {
        inside = false;
        return;
    }
    void* frames[32];
    const int k = backtrace(frames, 32);
    char head[64];
    const int len = std::snprintf(head, sizeof head, "== alloc %zu\n", n);
    if (write(fd, head, static_cast<std::size_t>(len)) < 0) {
        inside = false;
        return;
    }
    backtrace_symbols_fd(frames, k, fd);
    inside = false;
}
} // namespace

void* operator new(std::size_t n)
{
    if (counting) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        TraceAllocation(n);
    }
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Over-aligned types (scene objects, through their transform) come here.
void* operator new(std::size_t n, std::align_val_t alignment)
{
    if (counting) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        TraceAllocation(n);
    }
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (n + a - 1) / a * a; // aligned_alloc wants a multiple
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
