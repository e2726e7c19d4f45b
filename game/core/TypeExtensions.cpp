/*
 * Answers class queries by filtering the types of the relevant modules with a predicate. Both
 * public queries share one helper, which fixes the order of the result, and differ only in the
 * test: a walk up the bases or assignability.
 */
#include "game/core/TypeExtensions.h"

#include <algorithm>

#include "game/core/AssemblyInfoProviders.h"

using namespace engine;

namespace {
template <class Keep>
std::vector<const TypeInfo*> Query(const TypeInfo& ofType, bool includeReferenceType, Keep keep)
{
    std::vector<const TypeInfo*> matches;
    for (const TypeInfo* t : AssemblyInfoProviders::GetTypes(AssemblyInfoProviders::GetRelevantAssemblies()))
        if (keep(*t))
            matches.push_back(t);
    std::vector<const TypeInfo*> out;
    // The reference type is moved to the front only if it was itself a match. Matches {A, Base, B}
    // for Base give {Base, A, B} with the flag and {A, B} without.
    const bool hasSelf = std::find(matches.begin(), matches.end(), &ofType) != matches.end();
    if (includeReferenceType && hasSelf)
        out.push_back(&ofType);
    for (const TypeInfo* t : matches)
        if (t != &ofType)
            out.push_back(t);
    return out;
}
} // namespace

bool TypeExtensions::IsSubclassOfRawGeneric(const TypeInfo& toCheck, const TypeInfo& generic)
{
    for (const TypeInfo* t = &toCheck; t && t != &Object::StaticType(); t = t->base) {
        // An instantiation is compared as its definition: LocalCache's base
        // PersistentBehaviour<LocalCache> becomes PersistentBehaviour and matches. For the same
        // reason, passing an instantiation as `generic` gives false.
        const TypeInfo* current = t->genericDefinition ? t->genericDefinition : t;
        if (current == &generic)
            return true;
    }
    return false;
}

std::vector<const TypeInfo*> TypeExtensions::GetSubclassTypesFromAllAssemblies(const TypeInfo& ofType,
                                                                               bool includeReferenceType)
{
    return Query(ofType, includeReferenceType, [&](const TypeInfo& t) { return IsSubclassOfRawGeneric(t, ofType); });
}

std::vector<const TypeInfo*> TypeExtensions::GetSimilarTypesFromAllAssemblies(const TypeInfo& ofType,
                                                                              bool includeReferenceType)
{
    return Query(ofType, includeReferenceType, [&](const TypeInfo& t) { return t.IsAssignableTo(ofType); });
}
