#pragma once
// Deprecated: the injection fields replaced it. Nothing in the game calls it.

#include "engine/core/Component.h"

class DependencyExtensions {
public:
    // With no dependency, disables `behaviour` and says so.
    [[deprecated("dependency fields are filled by injection")]] static void AssignDependency(
        engine::Component& behaviour, const engine::Object* dependency);
};
