/*
 * Answers reflection queries by walking a class's base chain, from the class itself up to the
 * root. Tables are compared by address, so a class must have just one TypeInfo. Returned field and
 * method pointers point into the tables' own vectors and hold only while those stay unchanged.
 */
#include "engine/core/TypeInfo.h"

#include <algorithm>

namespace engine {

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const
{
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other)
            return true;
    return false;
}

bool TypeInfo::IsAssignableTo(const TypeInfo& other) const
{
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other)
            return true;
        // Recursing makes an interface's own bases and interfaces count too.
        for (const TypeInfo* i : t->interfaces)
            if (i->IsAssignableTo(other))
                return true;
    }
    return false;
}

bool FieldInfo::HasMark(std::string_view mark) const
{
    return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

bool TypeInfo::HasMark(std::string_view mark) const
{
    for (const TypeInfo* t = this; t; t = t->base)
        if (std::find(t->marks.begin(), t->marks.end(), mark) != t->marks.end())
            return true;
    return false;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const
{
    // A private match in a base is skipped and the search goes on, so a farther base can still
    // supply the name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == methodName && (t == this || m.access != Access::Private))
                return &m;
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const
{
    // Access isn't checked, unlike in FindMethod: a base's private field is found too.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName)
                return &f;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::CollectFields(uint32_t flags) const
{
    std::vector<const FieldInfo*> out;
    // Flags of 0 match nothing and give an empty list.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if ((f.flags & flags) != 0 && (t == this || f.access != Access::Private))
                out.push_back(&f);
    return out;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const
{
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base)
        chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // The chain runs from derived to root; reading it backwards puts root fields first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields)
            out.push_back(&f);
    return out;
}

} // namespace engine
