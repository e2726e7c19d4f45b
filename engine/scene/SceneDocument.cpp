/*
 * Turns the text of a scene or template file into a SceneDocument in one pass, stopping at the
 * first problem. ReadFile resolves the path, ReadResolved loads the text, and both end in Parse,
 * which returns either a complete document or null with the error filled in. Objects are handled
 * in file order and their ids recorded as they are met, so the parent lookup depends on that
 * order. Component entries keep pointers into the parsed JSON, which the document therefore holds
 * on to.
 */
#include "engine/scene/SceneDocument.h"

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/JsonText.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetPaths.h"

namespace engine {

using nlohmann::json;

namespace {

// The one format number accepted. A file without "format" passes and is read the same way.
constexpr int FORMAT_VERSION = 1;
// Layers run from 0 to 31.
constexpr int LAYER_COUNT = 32;

// Writes a failed check into the caller's SceneFileError and tells the outcome by its return
// value, so checks can be chained with || and the first failure is the one reported.
class Checker {
public:
    Checker(SceneFileError& error) : error(error) {}

    // Returns false in every case, so a check can fail and return in one statement. The file name
    // in the error is left as Parse set it.
    bool Fail(std::string where, std::string what)
    {
        error.where = std::move(where);
        error.what = std::move(what);
        return false;
    }
    bool Expect(const json& v, bool ok, const std::string& where, const char* expected)
    {
        return ok || Fail(where, std::string("expected ") + expected + ", found " + JsonKind(v));
    }
    // Reads keys through the iterator, which works only for a JSON object, so callers test
    // is_object() first. An empty object passes.
    bool OnlyMembers(const json& v, std::initializer_list<const char*> allowed, const std::string& where,
                     const char* what)
    {
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool known = false;
            for (const char* a : allowed)
                known = known || it.key() == a;
            if (!known)
                return Fail(where + "/" + it.key(), "unknown member of " + std::string(what));
        }
        return true;
    }
    // A whole number too large for an id gets a message of its own, because calling it the wrong
    // kind of value would mislead. Once this returns true, get<int64_t>() on the value cannot
    // wrap.
    bool Id(const json& v, const std::string& where, const char* expected)
    {
        if (v.is_number_integer() && !IsSceneId(v))
            return Fail(where, "the id " + v.dump() + " is outside the range of an id");
        return Expect(v, IsSceneId(v), where, expected);
    }
    // V selects the reader through ValueTypeOf, and the result is written through a plain pointer
    // to out, so the two must agree. On failure the place comes from the reader's FieldError, not
    // from the where passed in.
    template <class V>
    bool Value(const json& v, V& out, const std::string& where)
    {
        FieldError fe;
        if (ReadValue(v, ValueTypeOf<V>(), &out, FieldReadContext{}, where, fe))
            return true;
        return Fail(fe.where, fe.what);
    }

    SceneFileError& error;
};

} // namespace

bool IsSceneId(const json& v)
{
    return v.is_number_integer() &&
           !(v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX));
}

std::string SceneFileError::Message() const
{
    std::string m = file;
    if (!where.empty())
        m += ": " + where;
    return m + ": " + what;
}

// Null when the id has not been claimed. During Parse that means not claimed yet, which is how a
// reference to a later object is noticed.
const SceneDocument::IdTarget* SceneDocument::FindId(int64_t id) const
{
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : &it->second;
}

std::shared_ptr<const SceneDocument> SceneDocument::ReadFile(std::string_view relativePath, Kind kind,
                                                             SceneFileError& error)
{
    error.file = std::string(relativePath);
    std::string why;
    const std::filesystem::path path = AssetPaths::Resolve(relativePath, why);
    if (path.empty()) {
        // The caller may reuse an error object, so a place left from an earlier failure must not
        // end up in this message.
        error.where.clear();
        error.what = why;
        return nullptr;
    }
    return ReadResolved(path.string(), std::string(relativePath), kind, error);
}

std::shared_ptr<const SceneDocument> SceneDocument::ReadResolved(const std::string& absolutePath, std::string file,
                                                                 Kind kind, SceneFileError& error)
{
    error.file = file;
    std::string text;
    if (!ReadTextFile(absolutePath, text)) {
        error.where.clear();
        error.what = "the file cannot be read";
        return nullptr;
    }
    return Parse(text, std::move(file), kind, error);
}

std::shared_ptr<const SceneDocument> SceneDocument::Parse(const std::string& text, std::string file, Kind kind,
                                                          SceneFileError& error)
{
    // Starts from a clean error, and copies the file name before it is moved into the document
    // below.
    error = SceneFileError{file, {}, {}};
    auto parsed = std::make_shared<json>();
    std::string why;
    if (!ParseJson(text, *parsed, why)) {
        error.what = why;
        return nullptr;
    }

    auto doc = std::make_shared<SceneDocument>();
    doc->file = std::move(file);
    doc->kind = kind;
    doc->root = parsed;
    // Indexing a const json with a missing key is undefined rather than an insertion, so each
    // optional member is tested with contains() before it is read.
    const json& root = *parsed;
    Checker check(error);

    if (!check.Expect(root, root.is_object(), "", "an object with \"objects\"") ||
        !check.OnlyMembers(root, {"format", "objects"}, "", "a scene file"))
        return nullptr;
    if (root.contains("format")) {
        const json& f = root["format"];
        if (!check.Expect(f, f.is_number_integer(), "/format", "an integer"))
            return nullptr;
        // The range test comes first because get<int64_t>() would wrap a huge unsigned number:
        // 18446744073709551615 would be reported as -1.
        if (!IsSceneId(f) || f.get<int64_t>() != FORMAT_VERSION) {
            check.Fail("/format", "format " + f.dump() + " is not known; this build reads format " +
                                      std::to_string(FORMAT_VERSION));
            return nullptr;
        }
    }
    if (!root.contains("objects")) {
        check.Fail("", "a scene file needs an \"objects\" array");
        return nullptr;
    }
    const json& objects = root["objects"];
    if (!check.Expect(objects, objects.is_array(), "/objects", "an array"))
        return nullptr;

    // Objects and components share one set of ids, so a component cannot reuse an object's id. For
    // a duplicate the message gives the first holder's place: if component 1 of object 0 has id 7,
    // a second 7 is reported as already used at "/objects/0/components/1".
    auto claimId = [&](const json& idValue, const std::string& where, IdTarget target, int64_t& out) {
        if (!check.Id(idValue, where, "an integer id"))
            return false;
        out = idValue.get<int64_t>();
        if (auto* earlier = doc->FindId(out)) {
            const SceneObjectEntry& o = doc->objects[static_cast<size_t>(earlier->object)];
            return check.Fail(where, "id " + std::to_string(out) + " is already used at " +
                                         (earlier->component < 0 ? o.where
                                                                 : o.components[static_cast<size_t>(earlier->component)].where));
        }
        doc->ids[out] = target;
        return true;
    };

    int roots = 0;
    doc->objects.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        SceneObjectEntry entry;
        entry.where = "/objects/" + std::to_string(i);
        const int index = static_cast<int>(i);
        if (!check.Expect(o, o.is_object(), entry.where, "an object") ||
            !check.OnlyMembers(o, {"id", "name", "tag", "layer", "active", "parent", "position", "rotation", "scale", "components"},
                               entry.where, "an object"))
            return nullptr;
        if (!o.contains("id")) {
            check.Fail(entry.where, "an object needs an \"id\"");
            return nullptr;
        }
        // The entry is pushed before its id is claimed so that a duplicate can name it.
        doc->objects.push_back(std::move(entry));
        // The local entry has been moved from, so everything below writes to the stored one. The
        // reference holds for the rest of this pass because no other object is pushed during it.
        SceneObjectEntry& e = doc->objects.back();
        // The object's own id is claimed before its parent is read, so an object naming itself is
        // found in the lookup and gets the "not another object" message.
        if (!claimId(o["id"], e.where + "/id", IdTarget{index, -1}, e.id))
            return nullptr;
        if (o.contains("name") && !check.Value(o["name"], e.name, e.where + "/name"))
            return nullptr;
        if (o.contains("tag") && !check.Value(o["tag"], e.tag, e.where + "/tag"))
            return nullptr;
        if (o.contains("layer")) {
            if (!check.Value(o["layer"], e.layer, e.where + "/layer"))
                return nullptr;
            if (e.layer < 0 || e.layer >= LAYER_COUNT) {
                check.Fail(e.where + "/layer", "a layer is between 0 and " + std::to_string(LAYER_COUNT - 1));
                return nullptr;
            }
        }
        if (o.contains("active") && !check.Value(o["active"], e.active, e.where + "/active"))
            return nullptr;
        if (o.contains("position") && !check.Value(o["position"], e.position, e.where + "/position"))
            return nullptr;
        if (o.contains("rotation") && !check.Value(o["rotation"], e.rotation, e.where + "/rotation"))
            return nullptr;
        if (o.contains("scale") && !check.Value(o["scale"], e.scale, e.where + "/scale"))
            return nullptr;
        // A null parent means the same as none: the object is a root.
        if (o.contains("parent") && !o["parent"].is_null()) {
            const json& p = o["parent"];
            const std::string at = e.where + "/parent";
            if (!check.Id(p, at, "the id of an earlier object or null"))
                return nullptr;
            // Only this object and earlier ones have claimed ids by now, so a forward reference
            // fails here and the hierarchy cannot contain a cycle.
            const IdTarget* t = doc->FindId(p.get<int64_t>());
            if (!t) {
                check.Fail(at, "no earlier object has id " + std::to_string(p.get<int64_t>()) +
                                   " (a parent comes before its children)");
                return nullptr;
            }
            // The id may be known and still not fit: it can name a component of an earlier object,
            // or this object itself.
            if (t->component >= 0 || t->object == index) {
                check.Fail(at, "id " + std::to_string(p.get<int64_t>()) + " is not another object");
                return nullptr;
            }
            // Stored as an index, not as an id, and smaller than this object's own index.
            e.parent = t->object;
        } else {
            ++roots;
        }

        if (!o.contains("components"))
            continue;
        const json& comps = o["components"];
        if (!check.Expect(comps, comps.is_array(), e.where + "/components", "an array"))
            return nullptr;
        for (size_t k = 0; k < comps.size(); ++k) {
            const json& c = comps[k];
            SceneComponentEntry ce;
            ce.where = e.where + "/components/" + std::to_string(k);
            if (!check.Expect(c, c.is_object(), ce.where, "an object") ||
                !check.OnlyMembers(c, {"id", "class", "fields"}, ce.where, "a component"))
                return nullptr;
            if (!c.contains("class") || !c["class"].is_string()) {
                check.Fail(ce.where + "/class", "a component needs its class name");
                return nullptr;
            }
            const std::string className = c["class"].get<std::string>();
            ce.type = TypeRegistry::Get().FindType(className);
            if (!ce.type) {
                check.Fail(ce.where + "/class", "unknown class \"" + className + "\"");
                return nullptr;
            }
            if (!ce.type->IsSubclassOf(Component::StaticType())) {
                check.Fail(ce.where + "/class", "\"" + className + "\" is not a component class");
                return nullptr;
            }
            // A type without a factory cannot be instantiated, so it is refused in the same way as
            // an abstract one.
            if (ce.type->isAbstract || !ce.type->factory) {
                check.Fail(ce.where + "/class", "\"" + className + "\" is abstract and cannot be placed");
                return nullptr;
            }
            if (c.contains("fields")) {
                const json& f = c["fields"];
                if (!check.Expect(f, f.is_object(), ce.where + "/fields", "an object of fields"))
                    return nullptr;
                // Points into the parsed tree and stays valid as long as the document does. The
                // values themselves are not checked here; SceneBuilder reads them against the
                // component's fields.
                ce.fields = &f;
            }
            // Each pass pushes exactly one entry or returns, so k is also the entry's index in
            // e.components, and the IdTarget below relies on that.
            e.components.push_back(std::move(ce));
            if (c.contains("id")) {
                SceneComponentEntry& placed = e.components.back();
                // A component's id is optional and 0 is a valid id, so a flag tells "no id" from
                // "id 0".
                placed.hasId = true;
                if (!claimId(c["id"], placed.where + "/id", IdTarget{index, static_cast<int>(k)}, placed.id))
                    return nullptr;
            }
        }
    }
    // The root count is known only after all objects are read. An empty "objects" array is
    // accepted for a scene but refused for a template, with "found 0".
    if (kind == Kind::Template && roots != 1) {
        check.Fail("/objects", "a template has exactly one root object; found " + std::to_string(roots));
        return nullptr;
    }
    return doc;
}

} // namespace engine
