#pragma once
// The value types a material property override can name in its `typeName`,
// and how each one is written into a property block.
//
// Names: "float", "int", "bool", "Color", "Vec4" for the engine's value types
// ("double", "string", "Vec2", "Vec3", "Quat" are known but cannot be drawn),
// and the class name of any reflected class, such as "Texture" or "Texture2D".

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Texture.h"

enum class PropertyKind {
    Unsupported, // a known type that has no place in a property block
    Int,
    Bool,
    Float,
    Color,
    Vector,
    Texture, // engine::Texture or a subclass
};

template <class T>
inline constexpr bool IS_TEXTURE_POINTER =
    std::is_pointer_v<T> && std::is_base_of_v<engine::Texture, std::remove_cv_t<std::remove_pointer_t<T>>>;

class PropertyType {
public:
    const std::string& Name() const { return name; }
    PropertyKind Kind() const { return kind; }
    bool IsTexture() const { return kind == PropertyKind::Texture; }

    // The type a stored name stands for, or null when no type carries it.
    static const PropertyType* Resolve(std::string_view typeName);

    // The type of values of T. Types are unique: compare their addresses.
    template <class T>
    static const PropertyType& Of()
    {
        static const PropertyType& type = Register(NameOf<T>(), KindOf<T>());
        return type;
    }

private:
    PropertyType(std::string name, PropertyKind kind) : name(std::move(name)), kind(kind) {}
    static const PropertyType& Register(std::string typeName, PropertyKind kind);

    template <class T>
    static std::string NameOf()
    {
        using engine::Color, engine::Quat, engine::Vec2, engine::Vec3, engine::Vec4;
        if constexpr (std::is_same_v<T, int>) return "int";
        else if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, double>) return "double";
        else if constexpr (std::is_same_v<T, std::string>) return "string";
        else if constexpr (std::is_same_v<T, Color>) return "Color";
        else if constexpr (std::is_same_v<T, Vec2>) return "Vec2";
        else if constexpr (std::is_same_v<T, Vec3>) return "Vec3";
        else if constexpr (std::is_same_v<T, Vec4>) return "Vec4";
        else if constexpr (std::is_same_v<T, Quat>) return "Quat";
        else if constexpr (std::is_pointer_v<T> && engine::detail::HasStaticType<std::remove_cv_t<std::remove_pointer_t<T>>>::value)
            return std::remove_cv_t<std::remove_pointer_t<T>>::StaticType().fullName;
        else return typeid(T).name();
    }

    template <class T>
    static constexpr PropertyKind KindOf()
    {
        if constexpr (std::is_same_v<T, int>) return PropertyKind::Int;
        else if constexpr (std::is_same_v<T, bool>) return PropertyKind::Bool;
        else if constexpr (std::is_same_v<T, float>) return PropertyKind::Float;
        else if constexpr (std::is_same_v<T, engine::Color>) return PropertyKind::Color;
        else if constexpr (std::is_same_v<T, engine::Vec4>) return PropertyKind::Vector;
        else if constexpr (IS_TEXTURE_POINTER<T>) return PropertyKind::Texture;
        else return PropertyKind::Unsupported;
    }

    std::string name;
    PropertyKind kind;
};
