/*
 * Turns a value of any supported type into text and writes it to the engine log. The three public
 * shorthands differ only in level: each passes its value through the one private conversion, then
 * hands the text on with the context and place.
 */
#pragma once
// Log shorthands on any value, with an optional context object. No prefix or
// formatting is added to the message; the entry carries the caller's place.

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"

class ObjectExtensions {
public:
    // `where` has to stay a default argument: it is evaluated at the call, not in this body, which
    // is how the entry gets the caller's place.
    template <class T>
    static void Log(const T& obj, const engine::Object* context = nullptr,
                    engine::SourcePlace where = engine::SourcePlace::current())
    {
        engine::Log::WriteText(engine::LogLevel::Info, context, ToText(obj), where);
    }
    template <class T>
    static void LogWarning(const T& obj, const engine::Object* context = nullptr,
                           engine::SourcePlace where = engine::SourcePlace::current())
    {
        engine::Log::WriteText(engine::LogLevel::Warning, context, ToText(obj), where);
    }
    template <class T>
    static void LogError(const T& obj, const engine::Object* context = nullptr,
                         engine::SourcePlace where = engine::SourcePlace::current())
    {
        engine::Log::WriteText(engine::LogLevel::Error, context, ToText(obj), where);
    }

private:
    template <class T>
    static std::string ToText(const T& obj)
    {
        // The order matters: text is copied as it is, so braces in a message are never read as a
        // format. A null char pointer must not be passed, since its length is measured here. Other
        // values need an fmt formatter or the call does not compile; 42 becomes "42".
        if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return std::string(std::string_view(obj));
        else if constexpr (std::is_base_of_v<engine::Object, T>)
            return obj.Name();
        else
            return fmt::format("{}", obj);
    }
};
