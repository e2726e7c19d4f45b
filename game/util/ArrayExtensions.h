#pragma once
// Random picks from arrays.

#include <array>
#include <cstddef>
#include <span>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

class ArrayExtensions {
public:
    // The element at a uniform random index; T's empty value (and a message)
    // for an empty array.
    template <class T>
    static T GetRandomElement(std::span<const T> array)
    {
        if (array.empty()) {
            engine::Log::Info("GetRandomElement: the array is empty");
            return T{};
        }
        return array[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(array.size())))];
    }
    template <class T, size_t N>
    static T GetRandomElement(const std::array<T, N>& array)
    {
        return GetRandomElement(std::span<const T>(array));
    }
    template <class T, size_t N>
    static T GetRandomElement(const T (&array)[N])
    {
        return GetRandomElement(std::span<const T>(array));
    }
};
