#pragma once
// Saved field values to and from the save document.
//
// Writing uses the JSON library's default form of each value (numbers, text,
// true/false, arrays for lists and vectors, objects for structures).
// Reading applies the standard value conversion to the plain kinds: any
// number into an integer (rounded to the nearest, ties to even; refused when
// out of range), a float or a double; numbers and booleans into text; booleans,
// numbers (non-zero is true) and "true"/"false" into a boolean. Every other
// kind (enumerations, vectors, colours, lists, structures) is read in the form
// it was written.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"

class SaveFieldConverter {
public:
    static nlohmann::json Write(const engine::FieldInfo& field, const engine::Object& owner);
    // On failure `error` describes why and the field keeps its value.
    static bool Read(const nlohmann::json& value, const engine::FieldInfo& field, engine::Object& owner,
                     std::string& error);
};
