/*
 * Converts between JSON values and reflected fields, reaching each field through the address its
 * FieldInfo computes from the owner. Read switches on the field's kind: integers, booleans and
 * text go through the helpers here, float and double are handled in place, and the other kinds go
 * to ReadValue, with a rollback for lists and structures. The plain conversions check the value
 * before they assign, so a refusal leaves the field untouched.
 */
#include "game/persistence/SaveFieldConverter.h"

#include "engine/core/JsonText.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/FieldCodec.h"

using namespace engine;
using nlohmann::json;

namespace {

bool Refuse(std::string& error, const json& v, const char* into)
{
    error = std::string("cannot convert ") + JsonKind(v) + " to " + into;
    return false;
}

bool ToInt(const json& v, int& out, std::string& error)
{
    if (!v.is_number())
        return Refuse(error, v, "an integer");
    double d = 0;
    // Unsigned numbers are tested first because is_number_integer() is true for them as well. Read
    // as int64_t, 18446744073709551615 would become -1 and pass the range check of the signed
    // branch.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return (error = "the value " + v.dump() + " is out of the range of an integer", false);
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return (error = "the value " + v.dump() + " is out of the range of an integer", false);
        out = static_cast<int>(i);
        return true;
    }
    d = std::nearbyint(v.get<double>()); // the default rounding: to nearest, ties to even
    // Rounding comes before the range check, so 2147483647.4 becomes 2147483647 and is accepted,
    // while 2147483647.5 becomes 2147483648 and is refused. The check has to precede the cast,
    // because converting an out-of-range double to int is undefined behaviour.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return (error = "the value " + v.dump() + " is out of the range of an integer", false);
    out = static_cast<int>(d);
    return true;
}

bool ToBool(const json& v, bool& out, std::string& error)
{
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    if (v.is_number()) {
        out = v.get<double>() != 0.0;
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // tolower() needs a value that fits unsigned char, and a plain char can be negative for
        // non-ASCII bytes. Only the case is folded: "TRUE" is accepted, but " true" with a leading
        // space is refused.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true" || s == "false") {
            out = s == "true";
            return true;
        }
        error = "the text \"" + v.get<std::string>() + "\" is neither true nor false";
        return false;
    }
    return Refuse(error, v, "a boolean");
}

bool ToText(const json& v, std::string& out, std::string& error)
{
    if (v.is_string())
        out = v.get<std::string>();
    else if (v.is_number() || v.is_boolean())
        out = v.dump();
    else
        return Refuse(error, v, "a text");
    return true;
}

} // namespace

json SaveFieldConverter::Write(const FieldInfo& field, const Object& owner)
{
    return WriteValue(field.type, field.address(const_cast<void*>(static_cast<const void*>(&owner))));
}

bool SaveFieldConverter::Read(const json& value, const FieldInfo& field, Object& owner, std::string& error)
{
    void* address = field.address(static_cast<void*>(&owner));
    switch (field.type.kind) {
    case ValueKind::Int: return ToInt(value, *static_cast<int*>(address), error);
    case ValueKind::Bool: return ToBool(value, *static_cast<bool*>(address), error);
    case ValueKind::String: return ToText(value, *static_cast<std::string*>(address), error);
    case ValueKind::Float:
        if (!value.is_number())
            return Refuse(error, value, "a float");
        // Compared as a double, before narrowing: 1e39 fits a double but exceeds the largest
        // float, about 3.4e38, so it is refused.
        if (std::fabs(value.get<double>()) > static_cast<double>(std::numeric_limits<float>::max()))
            return (error = "the value " + value.dump() + " is out of the range of a float", false);
        *static_cast<float*>(address) = value.get<float>();
        return true;
    case ValueKind::Double:
        if (!value.is_number())
            return Refuse(error, value, "a double");
        *static_cast<double*>(address) = value.get<double>();
        return true;
    default: break;
    }
    // A list or structure can fail half-way through; put back what it held, so
    // a field that cannot be restored keeps its value as a whole.
    const bool composite = field.type.kind == ValueKind::List || field.type.kind == ValueKind::Struct;
    // The snapshot has to be taken before ReadValue starts writing to the field.
    const json before = composite ? WriteValue(field.type, address) : json();
    FieldError fieldError;
    if (ReadValue(value, field.type, address, FieldReadContext{}, "", fieldError))
        return true;
    // The rollback reports into its own error object, so the message built below still describes
    // the first failure.
    if (composite) {
        FieldError ignored;
        ReadValue(before, field.type, address, FieldReadContext{}, "", ignored);
    }
    error = fieldError.where.empty() ? fieldError.what : fieldError.what + " (at " + fieldError.where + ")";
    return false;
}
