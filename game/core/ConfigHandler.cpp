/*
 * Finds the configuration asset of a class and remembers it, keyed by the address of its TypeInfo.
 * Both fetch paths share one lookup table, so an asset found through either is reused by the other
 * until ClearCache.
 */
#include "game/core/ConfigHandler.h"

#include "engine/core/Resources.h"
#include "game/core/ObjectExtensions.h"

using namespace engine;

ENGINE_DEFINE_TYPE(ConfigurationSO, DataAsset) {}

std::map<const TypeInfo*, ConfigurationSO*>& ConfigHandler::configLookup()
{
    // Built on the first call, so it is ready whenever a caller reaches it.
    static std::map<const TypeInfo*, ConfigurationSO*> lookup;
    return lookup;
}

void ConfigHandler::ClearCache() { configLookup().clear(); }

size_t ConfigHandler::CachedCount() { return configLookup().size(); }

ConfigurationSO* ConfigHandler::FetchConfig_Player(const TypeInfo& type)
{
    auto& lookup = configLookup();
    if (auto it = lookup.find(&type); it != lookup.end())
        return it->second;

    const std::vector<DataAsset*> found = Resources::LoadAll(RESOURCE_FOLDER, type);
    ConfigurationSO* config = found.empty() ? nullptr : static_cast<ConfigurationSO*>(found.front());
    if (!config) {
        ObjectExtensions::LogError("Could not load configuration of type `" + type.name + "`");
    } else if (found.size() > 1) {
        ObjectExtensions::Log("Multiple configuration files found of type `" + type.name +
                              "`. To avoid potential problems, please all instances other than just one.");
    }
    // Only a hit is stored: after a failure the next fetch searches again and logs the error
    // again.
    if (config)
        lookup[&type] = config;
    return config;
}

ConfigurationSO* ConfigHandler::FetchConfigWithType(const TypeInfo& configType)
{
    if (auto it = configLookup().find(&configType); it != configLookup().end())
        return it->second;
    // Keeps the static_cast in FetchConfig_Player valid for a class chosen at run time.
    if (!configType.IsSubclassOf(ConfigurationSO::StaticType()))
        return nullptr;
    return FetchConfig_Player(configType);
}
