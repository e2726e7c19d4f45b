/*
 * Keeps the modules in one process-wide list and finds modules and types by linear search, in the
 * order they were added.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/TypeInfo.h"

namespace engine {

TypeRegistry& TypeRegistry::Get()
{
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::AddModule(TypeModule module)
{
    for (TypeModule& m : modules) {
        if (m.name == module.name) {
            // Replacing in place keeps the module's position, and so its precedence in FindType.
            m = std::move(module);
            return;
        }
    }
    modules.push_back(std::move(module));
}

const TypeModule* TypeRegistry::FindModule(std::string_view name) const
{
    for (const TypeModule& m : modules)
        if (m.name == name)
            return &m;
    return nullptr;
}

const TypeInfo* TypeRegistry::FindType(std::string_view name) const
{
    // On a name clash the earliest module wins.
    for (const TypeModule& m : modules)
        for (const TypeInfo* t : m.types)
            if (t->name == name || t->fullName == name)
                return t;
    return nullptr;
}

} // namespace engine
