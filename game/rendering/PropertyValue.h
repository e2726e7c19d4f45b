#pragma once
// A value of a type known only at run time, with that type: what a material
// property override is given or hands out when its caller does not know the
// type at compile time. An empty pointer makes an empty value, which has no
// type at all.

#include <any>
#include <type_traits>
#include <variant>

#include "game/rendering/PropertyType.h"

class PropertyValue {
public:
    PropertyValue() = default;
    PropertyValue(std::nullptr_t) {}
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, PropertyValue>>>
    PropertyValue(const T& value)
    {
        using V = std::decay_t<T>;
        static_assert(std::is_copy_constructible_v<V>, "a property value must be copyable");
        if constexpr (std::is_pointer_v<V>) {
            if (value == nullptr)
                return;
        }
        type = &PropertyType::Of<V>();
        if constexpr (IS_TEXTURE_POINTER<V>)
            stored = static_cast<engine::Texture*>(const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(value));
        else if constexpr (IsHeld<V>())
            stored = value;
        else
            stored = std::any(value);
    }

    bool HasValue() const { return type != nullptr; }
    // Null for an empty value.
    const PropertyType* Type() const { return type; }

    // The value as T, or T's empty value when it holds something else.
    template <class T>
    T As() const
    {
        if (!type)
            return T{};
        if constexpr (IS_TEXTURE_POINTER<T>) {
            const auto* texture = std::get_if<engine::Texture*>(&stored);
            return texture ? dynamic_cast<T>(*texture) : nullptr;
        } else if constexpr (IsHeld<T>()) {
            const T* v = std::get_if<T>(&stored);
            return v ? *v : T{};
        } else {
            const std::any* other = std::get_if<std::any>(&stored);
            const T* v = other ? std::any_cast<T>(other) : nullptr;
            return v ? *v : T{};
        }
    }
    // Any texture it holds, whatever its class.
    engine::Texture* AsTexture() const { return As<engine::Texture*>(); }

private:
    // The kinds a property block can take are held in place, so that passing
    // one around does not allocate; anything else goes into the std::any.
    template <class V>
    static constexpr bool IsHeld()
    {
        return std::is_same_v<V, int> || std::is_same_v<V, bool> || std::is_same_v<V, float> ||
               std::is_same_v<V, engine::Color> || std::is_same_v<V, engine::Vec4>;
    }

    const PropertyType* type = nullptr;
    // Textures are kept as engine::Texture*, so that one of any class can be read as its base.
    std::variant<std::monostate, int, bool, float, engine::Color, engine::Vec4, engine::Texture*, std::any> stored;
};
