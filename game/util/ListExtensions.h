#pragma once
// Random picks from lists and dictionaries, and shuffling.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

class ListExtensions {
public:
    // A uniform random index in [0, n); n must be above 0.
    static int RandomIndex(size_t n) { return engine::Random::Range(0, static_cast<int>(n)); }

    // The element at a uniform random index; T's empty value (and a message)
    // for an empty list.
    template <class T>
    static T GetRandomElement(const std::vector<T>& list)
    {
        if (list.empty())
            return Empty<T>("list");
        return list[static_cast<size_t>(RandomIndex(list.size()))];
    }

    // The key, value or pair at one uniform random position of the
    // dictionary's own order (any map with begin, end and size).
    template <class Map>
    static typename Map::key_type GetRandomKey(const Map& dictionary)
    {
        if (dictionary.empty())
            return Empty<typename Map::key_type>("dictionary");
        return At(dictionary, RandomIndex(dictionary.size()))->first;
    }
    template <class Map>
    static typename Map::mapped_type GetRandomValue(const Map& dictionary)
    {
        if (dictionary.empty())
            return Empty<typename Map::mapped_type>("dictionary");
        return At(dictionary, RandomIndex(dictionary.size()))->second;
    }
    template <class Map>
    static std::pair<typename Map::key_type, typename Map::mapped_type> GetRandomKeyValuePair(const Map& dictionary)
    {
        if (dictionary.empty())
            return Empty<std::pair<typename Map::key_type, typename Map::mapped_type>>("dictionary");
        const auto it = At(dictionary, RandomIndex(dictionary.size()));
        return {it->first, it->second};
    }

    // A new list of the same elements ordered by a fresh random 128-bit key
    // each; `list` itself is left as it is.
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& list)
    {
        struct Keyed {
            uint64_t high, low;
            size_t index;
        };
        std::vector<Keyed> keys;
        keys.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            keys.push_back({Draw64(), Draw64(), i});
        std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        std::vector<T> shuffled;
        shuffled.reserve(list.size());
        for (const Keyed& k : keys)
            shuffled.push_back(list[k.index]);
        return shuffled;
    }

private:
    template <class T>
    static T Empty(const char* what)
    {
        engine::Log::Info("GetRandom: the {} is empty", what);
        return T{};
    }
    template <class Map>
    static auto At(const Map& dictionary, int position)
    {
        return std::next(dictionary.begin(), position);
    }
    static uint64_t Draw64()
    {
        auto& random = engine::Random::Shared();
        return (static_cast<uint64_t>(random.NextU32()) << 32) | random.NextU32();
    }
};
