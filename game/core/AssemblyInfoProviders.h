#pragma once
// The program's modules and classes, as the type registry lists them. The
// program registers its tables at start-up instead of being scanned.

#include <string_view>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/TypeRegistry.h"

class AssemblyInfoProviders {
public:
    // The game's main module.
    static constexpr const char* MAIN_ASSEMBLY_NAME = "Game";
    // The framework's own module.
    static constexpr const char* FRAMEWORK_ASSEMBLY_NAME = "Korvo";

    static const engine::TypeModule* GetMainAssembly();
    static std::vector<const engine::TypeModule*> GetAllAssemblies();
    // The modules the main module references (in the order of its references),
    // then the main module, then the framework's module if not already listed.
    static std::vector<const engine::TypeModule*> GetRelevantAssemblies();

    // Module by module, each in declaration order.
    static std::vector<const engine::TypeInfo*> GetTypes(const std::vector<const engine::TypeModule*>& fromAssemblies);
    // Classes carrying the mark (inherited marks count).
    static std::vector<const engine::TypeInfo*> GetTypesWithAttribute(
        const std::vector<const engine::TypeModule*>& fromAssemblies, std::string_view attribute);

    enum MethodFlags : unsigned {
        NONE = 0,
        INSTANCE = 1u << 0,
        STATIC = 1u << 1,
        PUBLIC = 1u << 2,
        NON_PUBLIC = 1u << 3,
    };
    // For each class in GetTypes order, its methods selected by `flags` (both
    // a kind and an access must be chosen; the default selects none) that carry
    // the mark.
    static std::vector<const engine::MethodInfo*> GetMethodsWithAttribute(
        const std::vector<const engine::TypeModule*>& fromAssemblies, std::string_view attribute,
        unsigned methodsFlags = NONE);
};
