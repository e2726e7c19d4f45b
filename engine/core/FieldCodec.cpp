/*
 * Converts reflected fields to and from JSON by switching on the kind in a ValueType and casting
 * an untyped address to the matching C++ type. ReadFields looks up JSON members in the target's
 * TypeInfo and hands their values to ReadValue, which calls itself for structs and lists;
 * WriteValue walks the same types in the other direction. A failure is a false return passed
 * straight up, with the FieldError filled where the problem was found, so reading stops at the
 * first error. The one piece of shared state is the template resolver, which must be set before a
 * non-null template can be read.
 */
#include "engine/core/FieldCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

using nlohmann::json;

namespace {

// A function-local static is built on first use, so SetTemplateResolver also works when called
// during another file's static initialisation.
TemplateResolver& Resolver()
{
    static TemplateResolver resolver;
    return resolver;
}

// Returns false in every case, so a caller can record the error and leave in one return statement.
bool Fail(FieldError& error, const std::string& where, std::string what)
{
    error.where = where;
    error.what = std::move(what);
    return false;
}

// A number that fits a float; one that would become infinite is refused.
bool ReadFloat(const json& v, float& out, const std::string& where, FieldError& error)
{
    // The caller has already checked that v is a number. The range is tested on the double, before
    // narrowing: 1e39 is a finite double but lies above the largest float, about 3.4e38.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Fail(error, where, "the number " + v.dump() + " is beyond the range of a float");
    out = static_cast<float>(d);
    return true;
}

// A whole number in the range of `Int`; 3.0 counts as whole.
template <class Int>
bool ReadWhole(const json& v, Int& out, const std::string& where, FieldError& error, const char* expected)
{
    using Limits = std::numeric_limits<Int>;
    const auto outOfRange = [&] {
        return Fail(error, where,
                    "the number " + v.dump() + " is outside the range of the field (" + std::to_string(Limits::min()) +
                        " to " + std::to_string(Limits::max()) + ")");
    };
    // Unsigned has to be tested first, because is_number_integer() is also true for unsigned
    // values. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check
    // below.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(Limits::max()))
            return outOfRange();
        out = static_cast<Int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < static_cast<int64_t>(Limits::min()) || i > static_cast<int64_t>(Limits::max()))
            return outOfRange();
        out = static_cast<Int>(i);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d))
            return Fail(error, where, std::string("expected ") + expected + ", found a number with a fraction");
        // Both bounds are exact doubles: -2^31 and 2^31 for a 32-bit field.
        if (d < static_cast<double>(Limits::min()) || d >= -static_cast<double>(Limits::min()))
            return outOfRange();
        // The value is whole and in range here, so the cast is exact: for a 32-bit field
        // 2147483647.0 gets this far and 2147483648.0 does not.
        out = static_cast<Int>(d);
        return true;
    }
    return Fail(error, where, std::string("expected ") + expected + ", found " + JsonKind(v));
}

// What is written for a float that is not finite: the nearest finite value,
// so that the file reads back.
template <class F>
F Finite(F value)
{
    // JSON has no notation for NaN or infinity. The library dumps them as null, which ReadValue
    // refuses for a float or double field.
    if (std::isfinite(value))
        return value;
    Log::Warning("A value that is not a finite number was written as {}",
                 std::isnan(value) ? "0" : value > 0 ? "the largest number" : "the lowest number");
    if (std::isnan(value))
        return F(0);
    return value > 0 ? std::numeric_limits<F>::max() : std::numeric_limits<F>::lowest();
}

// Reads between minCount and maxCount numbers; out must have room for maxCount. Elements past the
// end of a shorter array keep what the caller put there, and count is set only on success.
bool ReadFloats(const json& v, float* out, size_t minCount, size_t maxCount, const std::string& where,
                FieldError& error, size_t& count)
{
    // The size is checked before anything is stored, which is what keeps the loop below inside the
    // caller's buffer.
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount)
        return Fail(error, where,
                    "expected an array of " + std::to_string(minCount) +
                        (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers, found " +
                        JsonKind(v));
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number())
            return Fail(error, where + "/" + std::to_string(i), std::string("expected a number, found ") + JsonKind(v[i]));
        // The index is appended to the path, so a bad third element of /fields/price is reported
        // at /fields/price/2.
        if (!ReadFloat(v[i], out[i], where + "/" + std::to_string(i), error))
            return false;
    }
    count = v.size();
    return true;
}

// Accepts seven or nine characters including the #. On failure some channels of c may already be
// set, so the caller passes a local colour and copies it only on success.
bool ParseHexColor(const std::string& s, Color& c)
{
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return false;
    // Reads two hex digits, the high one first, and scales 0..255 to 0..1. For "80" value goes
    // from 8 to 8 * 16 + 0 = 128, which gives 128 / 255, about 0.502.
    auto channel = [&](size_t at, float& out) {
        unsigned value = 0;
        for (size_t i = at; i < at + 2; ++i) {
            const char ch = s[i];
            value <<= 4;
            if (ch >= '0' && ch <= '9') value |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f') value |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F') value |= static_cast<unsigned>(ch - 'A' + 10);
            else return false;
        }
        out = static_cast<float>(value) / 255.0f;
        return true;
    };
    // Opaque unless the nine-character form overwrites it; the seven-character form never reads
    // channel 7.
    c.a = 1.0f;
    return channel(1, c.r) && channel(3, c.g) && channel(5, c.b) && (s.size() == 7 || channel(7, c.a));
}

} // namespace

void SetTemplateResolver(TemplateResolver resolver) { Resolver() = std::move(resolver); }

// The address must point to exactly the C++ type that the kind stands for, since nothing here can
// check the casts. Kinds other than Struct and List store their result only after the whole value
// has been accepted, so only those two can leave storage partly written.
bool ReadValue(const json& v, const ValueType& type, void* address, const FieldReadContext& context,
               const std::string& where, FieldError& error)
{
    switch (type.kind) {
    case ValueKind::Bool:
        if (!v.is_boolean())
            return Fail(error, where, std::string("expected true or false, found ") + JsonKind(v));
        *static_cast<bool*>(address) = v.get<bool>();
        return true;
    case ValueKind::Int:
        if (v.is_number_float() && std::isfinite(v.get<double>()) && v.get<double>() != std::floor(v.get<double>()))
            return Fail(error, where, "expected an integer, found a number with a fraction");
        return ReadWhole(v, *static_cast<int*>(address), where, error, "an integer");
    case ValueKind::Float:
        // is_number() covers integers too, so 3 is accepted for a float field as well as 3.0.
        if (!v.is_number())
            return Fail(error, where, std::string("expected a number, found ") + JsonKind(v));
        return ReadFloat(v, *static_cast<float*>(address), where, error);
    case ValueKind::Double:
        if (!v.is_number())
            return Fail(error, where, std::string("expected a number, found ") + JsonKind(v));
        *static_cast<double*>(address) = v.get<double>();
        return true;
    case ValueKind::String:
        if (!v.is_string())
            return Fail(error, where, std::string("expected a string, found ") + JsonKind(v));
        *static_cast<std::string*>(address) = v.get<std::string>();
        return true;
    case ValueKind::Vec2: {
        float f[2];
        size_t n;
        if (!ReadFloats(v, f, 2, 2, where, error, n))
            return false;
        *static_cast<Vec2*>(address) = {f[0], f[1]};
        return true;
    }
    case ValueKind::Vec3: {
        float f[3];
        size_t n;
        if (!ReadFloats(v, f, 3, 3, where, error, n))
            return false;
        *static_cast<Vec3*>(address) = {f[0], f[1], f[2]};
        return true;
    }
    case ValueKind::Vec4: {
        float f[4];
        size_t n;
        if (!ReadFloats(v, f, 4, 4, where, error, n))
            return false;
        *static_cast<Vec4*>(address) = {f[0], f[1], f[2], f[3]};
        return true;
    }
    case ValueKind::Quat: {
        float f[4];
        size_t n;
        // The element count picks the form: three numbers go to Quat::Euler, four are taken as
        // components and passed through Normalized(). WriteValue writes four, so its output takes
        // the second path.
        if (!ReadFloats(v, f, 3, 4, where, error, n))
            return false;
        *static_cast<Quat*>(address) = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat(f[0], f[1], f[2], f[3]).Normalized();
        return true;
    }
    case ValueKind::Color: {
        Color c;
        if (v.is_string()) {
            if (!ParseHexColor(v.get<std::string>(), c))
                return Fail(error, where, "expected a colour as \"#RRGGBB\" or \"#RRGGBBAA\"");
        } else {
            // Alpha starts at 1 because ReadFloats leaves f[3] alone for a three-element array:
            // [1, 0.5, 0] becomes {1, 0.5, 0, 1}.
            float f[4] = {0, 0, 0, 1};
            size_t n;
            if (!ReadFloats(v, f, 3, 4, where, error, n))
                return false;
            c = {f[0], f[1], f[2], f[3]};
        }
        *static_cast<Color*>(address) = c;
        return true;
    }
    case ValueKind::Enum: {
        int value = 0;
        // Numbers must be accepted besides names because WriteValue writes an enumeration as its
        // number. A number is not compared with the entries, only with the range of an int.
        if (v.is_number()) {
            if (!ReadWhole(v, value, where, error, "an enumeration name or number"))
                return false;
        } else if (v.is_string()) {
            const std::string name = v.get<std::string>();
            bool found = false;
            // The loop does not stop at a match, so if two entries share a name the later one
            // decides the value.
            for (size_t i = 0; i < type.enumCount; ++i)
                if (name == type.enumEntries[i].name) {
                    value = type.enumEntries[i].value;
                    found = true;
                }
            if (!found)
                return Fail(error, where, "\"" + name + "\" is not a value of this enumeration");
        } else {
            return Fail(error, where, std::string("expected an enumeration name or number, found ") + JsonKind(v));
        }
        *static_cast<int32_t*>(address) = value;
        return true;
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
        // A cast from void* adjusts no offset, so the address must be that of the RefBase part
        // itself.
        auto* ref = static_cast<RefBase*>(address);
        // Null is handled before the resolver is needed, so an empty reference can be read even
        // where scene references are not allowed.
        if (v.is_null()) {
            ref->Reset();
            return true;
        }
        // Calling an empty std::function would throw, so a context without a resolver is reported
        // as an ordinary field error.
        if (!context.resolveReference)
            return Fail(error, where, "references to scene objects are not allowed here");
        ObjectHandle h;
        std::string what;
        if (!context.resolveReference(v, type, h, what))
            return Fail(error, where, what);
        ref->SetHandle(h);
        return true;
    }
    case ValueKind::Asset: {
        // The slot is a plain DataAsset pointer whatever class the field asks for; the class is
        // enforced by the IsA check below, and WriteValue reads the slot the same way.
        auto** slot = static_cast<DataAsset**>(address);
        if (v.is_null()) {
            *slot = nullptr;
            return true;
        }
        // The order matters: operator[] on a const json needs an object that has the key, so
        // is_object() and contains() come first. Other members of the object are ignored.
        if (!v.is_object() || !v.contains("asset") || !v["asset"].is_string())
            return Fail(error, where, "expected {\"asset\": \"Folder/Name\"}");
        AssetLoad load = Resources::Load(v["asset"].get<std::string>());
        if (!load)
            return Fail(error, where, "the asset could not be loaded: " + load.error);
        // Without a target type any loaded asset is accepted. The slot is assigned only after this
        // check, so a wrong class leaves the old pointer in place.
        const TypeInfo* want = type.Target();
        if (want && !load.asset->IsA(*want))
            return Fail(error, where,
                        "the asset " + load.asset->Path() + " is a " + load.asset->Type().name + ", not a " + want->name);
        *slot = load.asset;
        return true;
    }
    case ValueKind::Template: {
        auto* ref = static_cast<TemplateRef*>(address);
        if (v.is_null()) {
            ref->asset = nullptr;
            return true;
        }
        if (!v.is_object() || !v.contains("template") || !v["template"].is_string())
            return Fail(error, where, "expected {\"template\": \"templates/Name.json\"}");
        // A missing resolver and a template that the resolver cannot supply are separate errors;
        // in the second case the text comes from the resolver through what.
        if (!Resolver())
            return Fail(error, where, "templates cannot be loaded here");
        std::string what;
        const SceneTemplate* t = Resolver()(v["template"].get<std::string>(), what);
        if (!t)
            return Fail(error, where, what);
        ref->asset = t;
        return true;
    }
    case ValueKind::Struct: {
        if (!v.is_object())
            return Fail(error, where, std::string("expected an object, found ") + JsonKind(v));
        // The target type is used without a null check, so a Struct type must have one. Members
        // missing from the JSON keep their present values, and FIELD_AUTHORED is not tested at
        // this level, only in ReadFields.
        const TypeInfo* st = type.Target();
        for (auto it = v.begin(); it != v.end(); ++it) {
            const FieldInfo* f = st->FindField(it.key());
            if (!f)
                return Fail(error, where + "/" + it.key(), "\"" + it.key() + "\" is not a field of " + st->name);
            void* member = f->address(address);
            if (!ReadValue(it.value(), f->type, member, context, where + "/" + it.key(), error))
                return false;
        }
        return true;
    }
    case ValueKind::List: {
        if (!v.is_array())
            return Fail(error, where, std::string("expected an array, found ") + JsonKind(v));
        // The list gets its final length before element addresses are taken, as growing it later
        // could move elements already handed out. If element 2 fails, elements 0 and 1 have
        // already been read.
        type.list->resize(address, v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (!ReadValue(v[i], *type.element, type.list->at(address, i), context, where + "/" + std::to_string(i),
                           error))
                return false;
        return true;
    }
    case ValueKind::Other: break;
    }
    return Fail(error, where, "this field cannot be written in a file");
}

bool ReadFields(const json& fields, Object& target, const FieldReadContext& context, const std::string& where,
                FieldError& error)
{
    if (!fields.is_object())
        return Fail(error, where, std::string("expected an object of fields, found ") + JsonKind(fields));
    const TypeInfo& type = target.Type();
    // The library's default object keeps its keys sorted, so fields are read in key order, not
    // file order. Those read before a failure keep their new values.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string at = where + "/" + it.key();
        const FieldInfo* f = type.FindField(it.key());
        if (!f)
            return Fail(error, at, "\"" + it.key() + "\" is not a field of " + type.name);
        if (!f->Is(FIELD_AUTHORED))
            return Fail(error, at, "\"" + it.key() + "\" of " + type.name + " is not an authored field");
        // The accessor receives the address of the Object base, not of the derived class; for a
        // struct member ReadValue passes the struct's own address instead.
        if (!ReadValue(it.value(), f->type, f->address(static_cast<void*>(&target)), context, at, error))
            return false;
    }
    return true;
}

// Takes the same type and address pairing as ReadValue and has no error path.
json WriteValue(const ValueType& type, const void* address)
{
    switch (type.kind) {
    case ValueKind::Bool: return *static_cast<const bool*>(address);
    case ValueKind::Int: return *static_cast<const int*>(address);
    // The library stores a float as a double, which is exact: 0.1f is dumped as
    // 0.10000000149011612 and narrows back to the same float.
    case ValueKind::Float: return Finite(*static_cast<const float*>(address));
    case ValueKind::Double: return Finite(*static_cast<const double*>(address));
    case ValueKind::String: return *static_cast<const std::string*>(address);
    case ValueKind::Vec2: {
        auto v = *static_cast<const Vec2*>(address);
        return json::array({Finite(v.x), Finite(v.y)});
    }
    case ValueKind::Vec3: {
        auto v = *static_cast<const Vec3*>(address);
        return json::array({Finite(v.x), Finite(v.y), Finite(v.z)});
    }
    case ValueKind::Vec4: {
        auto v = *static_cast<const Vec4*>(address);
        return json::array({Finite(v.x), Finite(v.y), Finite(v.z), Finite(v.w)});
    }
    case ValueKind::Quat: {
        auto q = *static_cast<const Quat*>(address);
        return json::array({Finite(q.x), Finite(q.y), Finite(q.z), Finite(q.w)});
    }
    case ValueKind::Color: {
        auto c = *static_cast<const Color*>(address);
        return json::array({Finite(c.r), Finite(c.g), Finite(c.b), Finite(c.a)});
    }
    // Written as a number, so a value that matches none of the entries still reads back.
    case ValueKind::Enum: return *static_cast<const int32_t*>(address);
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
        const Object* o = static_cast<const RefBase*>(address)->GetObject();
        return o ? json(o->Name()) : json(nullptr);
    }
    case ValueKind::Asset: {
        const DataAsset* a = *static_cast<DataAsset* const*>(address);
        // The nested braces build an object with one member, the form ReadValue expects for an
        // asset.
        return a ? json({{"asset", a->Path()}}) : json(nullptr);
    }
    case ValueKind::Template: return nullptr;
    case ValueKind::Struct: {
        // Starting from an explicit object makes a struct without fields come out as {}; a default
        // json would be null, which ReadValue refuses for a struct. The array in the List case
        // does the same for an empty list.
        json out = json::object();
        // Every field is written, authored or not. The const_cast is there because the accessor
        // takes a void*; the member is only read through it.
        for (const FieldInfo* f : type.Target()->AllFields())
            out[f->name] = WriteValue(f->type, f->address(const_cast<void*>(address)));
        return out;
    }
    case ValueKind::List: {
        json out = json::array();
        void* list = const_cast<void*>(address);
        const size_t n = type.list->size(list);
        for (size_t i = 0; i < n; ++i)
            out.push_back(WriteValue(*type.element, type.list->at(list, i)));
        return out;
    }
    case ValueKind::Other: break;
    }
    return nullptr;
}

} // namespace engine
