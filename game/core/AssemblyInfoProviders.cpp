/*
 * Answers questions about modules, classes and methods from the type registry's tables. Callers
 * pick a module list first, then pass it to GetTypes or to a mark filter, both of which walk it in
 * the given order. The results are pointers to registered data, not copies.
 */
#include "game/core/AssemblyInfoProviders.h"

#include <algorithm>

using namespace engine;

const TypeModule* AssemblyInfoProviders::GetMainAssembly()
{
    return TypeRegistry::Get().FindModule(MAIN_ASSEMBLY_NAME);
}

std::vector<const TypeModule*> AssemblyInfoProviders::GetAllAssemblies()
{
    std::vector<const TypeModule*> out;
    for (const TypeModule& m : TypeRegistry::Get().Modules())
        out.push_back(&m);
    return out;
}

std::vector<const TypeModule*> AssemblyInfoProviders::GetRelevantAssemblies()
{
    std::vector<const TypeModule*> out;
    const TypeModule* main = GetMainAssembly();
    if (main) {
        // A reference whose module is not registered is skipped silently.
        for (const std::string& ref : main->references)
            if (const TypeModule* m = TypeRegistry::Get().FindModule(ref))
                out.push_back(m);
        out.push_back(main);
    }
    const TypeModule* framework = TypeRegistry::Get().FindModule(FRAMEWORK_ASSEMBLY_NAME);
    // The framework may already be listed as a reference, and a second entry would make GetTypes
    // return its classes twice.
    if (framework && std::find(out.begin(), out.end(), framework) == out.end())
        out.push_back(framework);
    return out;
}

std::vector<const TypeInfo*> AssemblyInfoProviders::GetTypes(const std::vector<const TypeModule*>& fromAssemblies)
{
    std::vector<const TypeInfo*> out;
    for (const TypeModule* m : fromAssemblies)
        out.insert(out.end(), m->types.begin(), m->types.end());
    return out;
}

std::vector<const TypeInfo*> AssemblyInfoProviders::GetTypesWithAttribute(
    const std::vector<const TypeModule*>& fromAssemblies, std::string_view attribute)
{
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* t : GetTypes(fromAssemblies))
        if (t->HasMark(attribute))
            out.push_back(t);
    return out;
}

std::vector<const MethodInfo*> AssemblyInfoProviders::GetMethodsWithAttribute(
    const std::vector<const TypeModule*>& fromAssemblies, std::string_view attribute, unsigned methodsFlags)
{
    std::vector<const MethodInfo*> out;
    for (const TypeInfo* t : GetTypes(fromAssemblies)) {
        for (const MethodInfo& m : t->methods) {
            // Each test needs its own bit: INSTANCE | PUBLIC (1 | 4 = 5) selects public instance
            // methods, while STATIC alone (2) selects nothing because no access bit is set.
            const bool kindOk = m.isStatic ? (methodsFlags & STATIC) : (methodsFlags & INSTANCE);
            // Every access other than Public, protected included, falls under NON_PUBLIC.
            const bool accessOk = m.access == Access::Public ? (methodsFlags & PUBLIC) : (methodsFlags & NON_PUBLIC);
            if (kindOk && accessOk && std::find(m.marks.begin(), m.marks.end(), attribute) != m.marks.end())
                out.push_back(&m);
        }
    }
    return out;
}
