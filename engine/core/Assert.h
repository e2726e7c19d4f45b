#pragma once
// Contracts: a condition that the caller must keep, checked in every build.
// A broken contract stops the program at once, naming the condition, what it
// means and where it was checked, instead of running on into a state that no
// code expects (tests hold each one with a death test).
//
//     ENGINE_ASSERT(current == nullptr, "only one world at a time");

namespace engine::detail {
[[noreturn]] void ContractBroken(const char* condition, const char* message, const char* file, int line);
} // namespace engine::detail

#define ENGINE_ASSERT(condition, message)                                                          \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::engine::detail::ContractBroken(#condition, message, __FILE__, __LINE__);             \
    } while (false)
