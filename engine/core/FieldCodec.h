#pragma once
// Reading and writing reflected values as JSON, shared by data assets, scene
// files and the save document.
//
//   bool true/false      int 3        float 0.5       string "text"
//   Vec2 [x, y]          Vec3 [x, y, z]       Vec4 [x, y, z, w]
//   Quat [x, y, z] (Euler degrees) or [x, y, z, w]
//   Color [r, g, b] or [r, g, b, a], channels 0..1, or "#RRGGBB" / "#RRGGBBAA"
//   enum "Name" or its number
//   data asset {"asset": "Folder/Name"}     template {"template": "templates/Gem.json"}
//   object or component reference: what the scene format says (see docs/)
//   struct {"field": value, ...}           list [value, ...]
//   null: an empty reference

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/TypeInfo.h"

namespace engine {

struct FieldReadContext {
    // Scene-local references; unset where there are none (data assets).
    std::function<bool(const nlohmann::json& value, const ValueType& type, ObjectHandle& out, std::string& error)>
        resolveReference;
};

struct FieldError {
    std::string where; // JSON pointer into the document, e.g. /fields/price/2
    std::string what;
};

// Reads `value` into the storage at `address`, which holds a value of `type`.
// On failure the storage may be partly written; `error.where` is extended
// below `where`.
bool ReadValue(const nlohmann::json& value, const ValueType& type, void* address, const FieldReadContext& context,
               const std::string& where, FieldError& error);

// Reads the members of `fields` (an object) into `target`'s authored fields.
// Unknown names and fields that are not authored are refused.
bool ReadFields(const nlohmann::json& fields, Object& target, const FieldReadContext& context,
                const std::string& where, FieldError& error);

// The value in the JSON library's default form; references and assets become
// their names, values of unknown kinds null.
nlohmann::json WriteValue(const ValueType& type, const void* address);

// Template references in data assets are resolved by the scene module.
using TemplateResolver = std::function<const SceneTemplate*(const std::string& path, std::string& error)>;
void SetTemplateResolver(TemplateResolver resolver);

} // namespace engine
