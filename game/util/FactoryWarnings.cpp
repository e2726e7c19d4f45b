/*
 * Keeps the pools' log messages in ordinary functions, so the BaseFactory template passes in only
 * a type name and a size.
 */
#include "game/util/FactoryWarnings.h"

#include <string>

#include "engine/core/Log.h"

namespace FactoryWarnings {

void NotInitialized(std::string_view typeName)
{
    engine::Log::Info("{} not initialized and still trying to use it!", typeName);
}

void NothingToHandOut(std::string_view typeName, int factorySize)
{
    // With a positive size, BaseFactory has already tried to make one item and the pool is still
    // empty.
    if (factorySize <= 0)
        engine::Log::Warning("BaseFactory<{}>: factorySize is {}; Next() hands out nothing", typeName, factorySize);
    else
        engine::Log::Warning("BaseFactory<{}>: the pool is empty and no item could be made; Next() hands out nothing",
                             typeName);
}

} // namespace FactoryWarnings
