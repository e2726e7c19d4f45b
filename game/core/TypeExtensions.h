#pragma once
// Class queries over the relevant modules (see AssemblyInfoProviders).

#include <vector>

#include "engine/core/TypeInfo.h"

class TypeExtensions {
public:
    // Classes that have `ofType` in their chain of bases; `ofType` may be a
    // template definition (PersistentBehaviour), which matches every
    // instantiation. With `includeReferenceType` `ofType` itself comes first,
    // otherwise it is left out.
    static std::vector<const engine::TypeInfo*> GetSubclassTypesFromAllAssemblies(const engine::TypeInfo& ofType,
                                                                                  bool includeReferenceType = true);
    // The same, keeping the classes to which `ofType` is assignable (the class
    // is `ofType`, derives from it or implements it).
    static std::vector<const engine::TypeInfo*> GetSimilarTypesFromAllAssemblies(const engine::TypeInfo& ofType,
                                                                                 bool includeReferenceType = true);

    // Walks `toCheck` and its bases, stopping before the root object class;
    // compares each (or its template definition) with `generic`.
    static bool IsSubclassOfRawGeneric(const engine::TypeInfo& toCheck, const engine::TypeInfo& generic);

    // Calls `visit` with each field TypeInfo::CollectFields(flags) would list,
    // in the same order, without making the list: for code that walks the
    // fields of objects as they come to life in play.
    template <class Visit>
    static void ForEachCollectedField(const engine::TypeInfo& type, uint32_t flags, Visit&& visit)
    {
        for (const engine::TypeInfo* t = &type; t; t = t->base)
            for (const engine::FieldInfo& f : t->fields)
                if ((f.flags & flags) != 0 && (t == &type || f.access != engine::Access::Private))
                    visit(f);
    }
};
