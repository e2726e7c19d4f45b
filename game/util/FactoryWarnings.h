#pragma once
// The messages the object pools log, shared by every pool's instantiation.

#include <string_view>

namespace FactoryWarnings {
// "<T> not initialized and still trying to use it!" at information level.
void NotInitialized(std::string_view typeName);
// A pool that cannot hand anything out, once per pool.
void NothingToHandOut(std::string_view typeName, int factorySize);
} // namespace FactoryWarnings
