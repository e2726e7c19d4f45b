/*
 * Keeps one process-wide table from type name to PropertyType, so that two types are the same
 * exactly when their addresses are. Of<T>() and Resolve() both end in Register(), which hands back
 * an existing entry before it makes a new one. Entries are not erased, so callers may keep the
 * references.
 */
#include "game/rendering/PropertyType.h"

#include <unordered_map>

#include "engine/core/TypeRegistry.h"

namespace {

struct TypeTable {
    std::unordered_map<std::string, std::unique_ptr<PropertyType>> types;
};

TypeTable& Table()
{
    static TypeTable table;
    return table;
}

} // namespace

const PropertyType& PropertyType::Register(std::string typeName, PropertyKind kind)
{
    auto& types = Table().types;
    // The first registration of a name fixes its kind; a later `kind` for the same name is
    // ignored.
    if (auto it = types.find(typeName); it != types.end())
        return *it->second;
    // The constructor is private, which rules out std::make_unique.
    auto* type = new PropertyType(typeName, kind);
    types.emplace(std::move(typeName), std::unique_ptr<PropertyType>(type));
    return *type;
}

const PropertyType* PropertyType::Resolve(std::string_view typeName)
{
    // The value types are known up front, so that content can name them before
    // any code has used them.
    static const bool builtIn = [] {
        Of<int>();
        Of<bool>();
        Of<float>();
        Of<double>();
        Of<std::string>();
        Of<engine::Color>();
        Of<engine::Vec2>();
        Of<engine::Vec3>();
        Of<engine::Vec4>();
        Of<engine::Quat>();
        return true;
    }();
    (void)builtIn;

    auto& types = Table().types;
    if (auto it = types.find(std::string(typeName)); it != types.end())
        return it->second.get();
    const engine::TypeInfo* info = engine::TypeRegistry::Get().FindType(typeName);
    if (!info || typeName.empty())
        return nullptr;
    const bool texture = info->IsSubclassOf(engine::Texture::StaticType());
    // Stored under the full name, as Of<T*>() does, so both ways lead to one entry.
    return &Register(info->fullName, texture ? PropertyKind::Texture : PropertyKind::Unsupported);
}
