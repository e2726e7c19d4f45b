#pragma once
// A small map of values of any type, kept for the run.

#include <any>
#include <map>
#include <string>

#include "game/core/PersistentBehaviour.h"

class LocalCache : public PersistentBehaviour<LocalCache> {
    ENGINE_OBJECT(LocalCache)
public:
    // The value under `key` if it holds a T; otherwise T's default and false.
    template <class T>
    static bool TryGetValue(const std::string& key, T& cachedValue)
    {
        cachedValue = T{};
        LocalCache* cache = Instance();
        if (!cache)
            return false;
        auto it = cache->_valueCache.find(key);
        if (it == cache->_valueCache.end())
            return false;
        if (const T* v = std::any_cast<T>(&it->second)) {
            cachedValue = *v;
            return true;
        }
        return false;
    }
    template <class T>
    static void SetValue(const std::string& key, T newValue)
    {
        if (LocalCache* cache = Instance())
            cache->_valueCache[key] = std::move(newValue);
    }

private:
    std::map<std::string, std::any> _valueCache;
};
