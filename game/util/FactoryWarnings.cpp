#include "game/util/FactoryWarnings.h"

#include <string>

#include "engine/core/Log.h"

namespace FactoryWarnings {

void NotInitialized(std::string_view typeName)
{
    engine::Log::Info(std::string(typeName) + " not initialized and still trying to use it!");
}

void NothingToHandOut(std::string_view typeName, int factorySize)
{
    if (factorySize <= 0)
        engine::Log::Warning("BaseFactory<" + std::string(typeName) + ">: factorySize is " +
                             std::to_string(factorySize) + "; Next() hands out nothing");
    else
        engine::Log::Warning("BaseFactory<" + std::string(typeName) +
                             ">: the pool is empty and no item could be made; Next() hands out nothing");
}

} // namespace FactoryWarnings
