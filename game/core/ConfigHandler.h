#pragma once
// Configuration assets by class, loaded once from the resource folder
// "Configurations/" and cached for the run.

#include <map>

#include "engine/core/TypeInfo.h"
#include "game/core/ConfigurationSO.h"

class ConfigHandler {
public:
    static constexpr const char* RESOURCE_FOLDER = "Configurations/";

    template <class T>
    static T* FetchConfig()
    {
        return static_cast<T*>(FetchConfig_Player(T::StaticType()));
    }
    // None when `configType` is not a configuration class.
    static ConfigurationSO* FetchConfigWithType(const engine::TypeInfo& configType);

    // Start-up, before the splash screen: empties the cache.
    static void ClearCache();
    static size_t CachedCount();

private:
    static ConfigurationSO* FetchConfig_Player(const engine::TypeInfo& type);
    static std::map<const engine::TypeInfo*, ConfigurationSO*>& configLookup();
};
