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

// The replaced operator new pairs malloc with free; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
bool counting = true;
} // namespace

void* operator new(std::size_t n)
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Over-aligned types (scene objects, through their transform) come here.
void* operator new(std::size_t n, std::align_val_t alignment)
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (n + a - 1) / a * a; // aligned_alloc wants a multiple
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
