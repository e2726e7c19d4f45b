/*
 * Turns live objects into the text of a scene or template file. Writer::Run flattens the trees
 * into one list, notes the handles of all they hold, settles the ids, builds one JSON value per
 * object and lays out the text. That order matters: references and parents are written as ids, so
 * the handles and ids must be complete before the first object is written. A reference that cannot
 * be kept is added to the problems and writing goes on. IdsFromBuild recovers the ids of a file
 * already built, for a later write to keep through its options.
 */
#include "engine/scene/SceneWriter.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/scene/SceneTemplate.h"

namespace engine {

using nlohmann::ordered_json;

namespace {

// A float as its shortest decimal form, so 0.3f is written 0.3 and reads back
// as the same float.
ordered_json Number(float f)
{
    // JSON has no number for infinity or NaN, so these become 0.
    if (!std::isfinite(f))
        return 0;
    // Whole values are written without a fraction, 2.0f as 2. The bound keeps the cast well inside
    // int64_t; larger values take the decimal path below.
    if (f == std::floor(f) && std::fabs(f) < 1e9f)
        return static_cast<int64_t>(f);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    // The JSON value stores a double, so the short text is parsed again as one: 0.3f gives "0.3"
    // and then the double 0.3. Widening the float directly would print 0.30000001192092896.
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

ordered_json Vector(std::initializer_list<float> values)
{
    ordered_json a = ordered_json::array();
    for (float v : values)
        a.push_back(Number(v));
    return a;
}

// One line, with a space after each separator as people write it.
std::string Inline(const ordered_json& v)
{
    if (!v.is_structured())
        return v.dump();
    if (v.empty())
        return v.is_object() ? "{}" : "[]";
    const bool object = v.is_object();
    std::string out = object ? "{ " : "[";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first)
            out += ", ";
        first = false;
        // Dumping the key as a JSON string gives it its quotes and escapes.
        if (object)
            out += ordered_json(it.key()).dump() + ": ";
        out += Inline(*it);
    }
    return out + (object ? " }" : "]");
}

// Indented JSON in which every value short enough stands on one line, so a
// reference or a vector does not take three lines.
void Format(const ordered_json& v, int indent, std::string& out)
{
    constexpr size_t INLINE_WIDTH = 110;
    // The whole value is laid out on one line first and then measured together with its indent: at
    // indent 4, up to 106 characters stay on the line. The key in front and the comma behind are
    // not counted, so a finished line can be somewhat longer than the limit.
    const std::string line = Inline(v);
    if (!v.is_structured() || line.size() + static_cast<size_t>(indent) <= INLINE_WIDTH) {
        out += line;
        return;
    }
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    const bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first)
            out += ",\n";
        first = false;
        out += pad;
        if (object)
            out += ordered_json(it.key()).dump() + ": ";
        Format(*it, indent + 2, out);
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}

// The objects in file order: each root, then its children depth first, in
// sibling order; so a parent always comes before its children.
void Collect(const SceneObject& o, std::vector<const SceneObject*>& out)
{
    // An object being destroyed is left out with its whole subtree, so none of their handles enter
    // inFile.
    if (o.IsDestroying())
        return;
    out.push_back(&o);
    for (const Transform* child : o.GetTransform().Children())
        Collect(child->GetObject(), out);
}

// Holds the state of a single write; Write and WriteTree each make a new one. The options and the
// problem list are kept by reference and must outlive it.
class Writer {
public:
    Writer(const SceneWriteOptions& options, std::vector<SceneFileError>& problems)
        : options(options), problems(problems)
    {
    }

    std::string Run(const std::vector<const SceneObject*>& roots, bool scene)
    {
        for (const SceneObject* r : roots)
            Collect(*r, objects);
        inFile.clear();
        // Components are noted beside objects, since a reference may point at either.
        for (const SceneObject* o : objects) {
            inFile.insert(o->Handle());
            for (const auto& c : o->Components())
                inFile.insert(c->Handle());
        }
        AssignIds();
        ordered_json doc;
        if (scene)
            doc["format"] = 1;
        ordered_json list = ordered_json::array();
        for (size_t i = 0; i < objects.size(); ++i)
            list.push_back(WriteObject(*objects[i], i));
        doc["objects"] = std::move(list);
        std::string text;
        Format(doc, 0, text);
        return text + "\n";
    }

private:
    // Gives every object an id, and a component one only if it had an id to keep or something
    // refers to it. Fresh ids start above the highest kept one: with 3 and 7 kept, the next new
    // object gets 8.
    void AssignIds()
    {
        int64_t next = 1;
        std::set<int64_t> used;
        auto kept = [&](ObjectHandle h) -> int64_t {
            auto it = options.ids.find(h);
            // Zero means that no id is kept. If two handles claim the same id, the first in file
            // order keeps it and the other is treated as new, so no id appears twice.
            if (it == options.ids.end() || used.count(it->second))
                return 0;
            used.insert(it->second);
            next = std::max(next, it->second + 1);
            return it->second;
        };
        // Kept ids first, so that fresh ones never take one of them.
        for (const SceneObject* o : objects) {
            if (int64_t id = kept(o->Handle()))
                ids[o->Handle()] = id;
            for (const auto& c : o->Components())
                if (int64_t id = kept(c->Handle()))
                    ids[c->Handle()] = id;
        }
        // Components something refers to need an id too.
        std::set<ObjectHandle> referenced;
        for (const SceneObject* o : objects)
            for (const auto& c : o->Components())
                for (const FieldInfo* f : WrittenFields(c->Type()))
                    CollectComponentRefs(f->type, f->address(c.get()), referenced);
        for (const SceneObject* o : objects) {
            if (!ids.count(o->Handle()))
                ids[o->Handle()] = next++;
            for (const auto& c : o->Components())
                if (!ids.count(c->Handle()) && referenced.count(c->Handle()))
                    ids[c->Handle()] = next++;
        }
    }

    // Used both to find the referenced components and to write the fields, so a component that a
    // written field points to has its id by then.
    static std::vector<const FieldInfo*> WrittenFields(const TypeInfo& type)
    {
        std::vector<const FieldInfo*> out;
        for (const FieldInfo* f : type.AllFields())
            if (f->Is(FIELD_AUTHORED) && !f->Is(FIELD_DEPENDENCY) && f->type.kind != ValueKind::Other)
                out.push_back(f);
        return out;
    }

    // Descends through structs and list elements, because a reference may sit at any depth. Object
    // references need no collecting, as every object gets an id anyway.
    static void CollectComponentRefs(const ValueType& type, const void* address, std::set<ObjectHandle>& out)
    {
        switch (type.kind) {
        case ValueKind::ComponentRef:
            if (const Object* o = static_cast<const RefBase*>(address)->GetObject())
                out.insert(o->Handle());
            break;
        case ValueKind::Struct:
            for (const FieldInfo* f : type.Target()->AllFields())
                CollectComponentRefs(f->type, f->address(const_cast<void*>(address)), out);
            break;
        case ValueKind::List: {
            void* list = const_cast<void*>(address);
            for (size_t i = 0, n = type.list->size(list); i < n; ++i)
                CollectComponentRefs(*type.element, type.list->at(list, i), out);
            break;
        }
        default:
            break;
        }
    }

    // A null target is an ordinary value and gives null without a report. Only a target that
    // exists but has no place in the written text is reported.
    ordered_json Reference(const Object* target, bool component, const std::string& where)
    {
        if (!target)
            return nullptr;
        auto it = ids.find(target->Handle());
        if (!inFile.count(target->Handle()) || it == ids.end()) {
            problems.push_back({file, where,
                                "refers to \"" + target->Name() + "\", which is not in what is written; "
                                "written as null"});
            return nullptr;
        }
        // The nested braces make an object with one pair, such as {"component": 12}, not an array.
        return ordered_json{{component ? "component" : "object", it->second}};
    }

    // Calls itself for struct members and list elements and extends `where` on the way, so a
    // problem names its exact place, such as /objects/0/components/1/fields/targets/2.
    ordered_json Value(const ValueType& type, const void* address, const std::string& where)
    {
        switch (type.kind) {
        case ValueKind::Bool: return *static_cast<const bool*>(address);
        case ValueKind::Int: return *static_cast<const int*>(address);
        case ValueKind::Float: return Number(*static_cast<const float*>(address));
        case ValueKind::Double: return *static_cast<const double*>(address);
        case ValueKind::String: return *static_cast<const std::string*>(address);
        case ValueKind::Vec2: {
            auto v = *static_cast<const Vec2*>(address);
            return Vector({v.x, v.y});
        }
        case ValueKind::Vec3: {
            auto v = *static_cast<const Vec3*>(address);
            return Vector({v.x, v.y, v.z});
        }
        case ValueKind::Vec4: {
            auto v = *static_cast<const Vec4*>(address);
            return Vector({v.x, v.y, v.z, v.w});
        }
        case ValueKind::Quat: {
            auto q = *static_cast<const Quat*>(address);
            return Vector({q.x, q.y, q.z, q.w});
        }
        case ValueKind::Color: {
            auto c = *static_cast<const Color*>(address);
            return Vector({c.r, c.g, c.b, c.a});
        }
        case ValueKind::Enum: {
            const int32_t v = *static_cast<const int32_t*>(address);
            // A value that matches no entry is written as its number, so it is not lost.
            for (size_t i = 0; i < type.enumCount; ++i)
                if (type.enumEntries[i].value == v)
                    return type.enumEntries[i].name;
            return v;
        }
        case ValueKind::ObjectRef:
            return Reference(static_cast<const RefBase*>(address)->GetObject(), false, where);
        case ValueKind::ComponentRef:
            return Reference(static_cast<const RefBase*>(address)->GetObject(), true, where);
        case ValueKind::Asset: {
            const DataAsset* a = *static_cast<DataAsset* const*>(address);
            return a ? ordered_json{{"asset", a->Path()}} : ordered_json(nullptr);
        }
        case ValueKind::Template: {
            const SceneTemplate* t = static_cast<const TemplateRef*>(address)->asset;
            return t ? ordered_json{{"template", t->Path()}} : ordered_json(nullptr);
        }
        case ValueKind::Struct: {
            ordered_json out = ordered_json::object();
            // Authored members are written even when they equal their defaults, since
            // WriteComponent compares the field only as a whole.
            for (const FieldInfo* f : type.Target()->AllFields())
                if (f->Is(FIELD_AUTHORED) && f->type.kind != ValueKind::Other)
                    out[f->name] = Value(f->type, f->address(const_cast<void*>(address)), where + "/" + f->name);
            return out;
        }
        case ValueKind::List: {
            ordered_json out = ordered_json::array();
            void* list = const_cast<void*>(address);
            for (size_t i = 0, n = type.list->size(list); i < n; ++i)
                out.push_back(Value(*type.element, type.list->at(list, i), where + "/" + std::to_string(i)));
            return out;
        }
        case ValueKind::Other: break;
        }
        return nullptr;
    }

    // A fresh instance of the class, whose values are the ones left out.
    const Object& Defaults(const TypeInfo& type)
    {
        // Created when a class is first met and owned by the map until the Writer goes, so many
        // components of one class share a single instance.
        auto& d = defaults[&type];
        if (!d)
            d.reset(type.factory());
        return *d;
    }

    ordered_json WriteComponent(const Component& c, const std::string& where)
    {
        ordered_json out;
        auto id = ids.find(c.Handle());
        if (id != ids.end())
            out["id"] = id->second;
        const TypeInfo& type = c.Type();
        out["class"] = type.fullName.empty() ? type.name : type.fullName;
        ordered_json fields = ordered_json::object();
        // A class without a factory has nothing to compare with, so all its written fields go out.
        const Object* defaults = type.factory ? &Defaults(type) : nullptr;
        std::vector<SceneFileError> ignored;
        for (const FieldInfo* f : WrittenFields(type)) {
            if (f->name == "guid" && options.dropGuids)
                continue;
            ordered_json value = Value(f->type, f->address(const_cast<Component*>(&c)), where + "/fields/" + f->name);
            if (defaults) {
                // Defaults hold no references, so their problems cannot arise.
                std::swap(ignored, problems);
                const ordered_json base = Value(f->type, f->address(const_cast<Object*>(defaults)), {});
                std::swap(ignored, problems);
                // Comparing the JSON forms works for every kind of value alike. A list with one
                // changed element differs as a whole and is written in full.
                if (value == base)
                    continue;
            }
            fields[f->name] = std::move(value);
        }
        if (!fields.empty())
            out["fields"] = std::move(fields);
        return out;
    }

    ordered_json WriteObject(const SceneObject& o, size_t index)
    {
        const std::string where = "/objects/" + std::to_string(index);
        ordered_json out;
        // The lookup cannot fail, because AssignIds has given each collected object an id.
        out["id"] = ids.at(o.Handle());
        // From here to the scale, a key is written only when its value differs from the one tested
        // for. Whatever reads the file must assume these same values for missing keys, or objects
        // would change on the way through.
        if (o.Name() != "New Object")
            out["name"] = o.Name();
        if (o.Tag() != "Untagged")
            out["tag"] = o.Tag();
        if (o.Layer() != 0)
            out["layer"] = o.Layer();
        if (!o.ActiveSelf())
            out["active"] = false;
        const Transform& t = o.GetTransform();
        // The parent is named only if it is being written too. The root given to WriteTree may
        // hang under an object outside the tree, and is then written without a parent.
        if (const Transform* parent = t.Parent(); parent && inFile.count(parent->GetObject().Handle()))
            out["parent"] = ids.at(parent->GetObject().Handle());
        // Placement is local to the parent, also for a tree root whose parent is left out.
        const Vec3 p = t.LocalPosition();
        if (!(p == Vec3{}))
            out["position"] = Vector({p.x, p.y, p.z});
        const Quat q = t.LocalRotation();
        if (!(q == Quat::Identity()))
            out["rotation"] = Vector({q.x, q.y, q.z, q.w});
        const Vec3 s = t.LocalScale();
        if (!(s == Vec3::One()))
            out["scale"] = Vector({s.x, s.y, s.z});
        ordered_json components = ordered_json::array();
        // Counts only the components written, so the index in a reported place matches the
        // position in the file's array.
        size_t k = 0;
        for (const auto& c : o.Components()) {
            if (c->IsDestroying())
                continue;
            components.push_back(WriteComponent(*c, where + "/components/" + std::to_string(k++)));
        }
        if (!components.empty())
            out["components"] = std::move(components);
        return out;
    }

public:
    // Set by the caller before Run; it names the file in each reported problem.
    std::string file;

private:
    const SceneWriteOptions& options;
    std::vector<SceneFileError>& problems;
    std::vector<const SceneObject*> objects;
    std::set<ObjectHandle> inFile;
    // Filled by AssignIds. A component missing here is written without an id.
    std::map<ObjectHandle, int64_t> ids;
    std::map<const TypeInfo*, std::unique_ptr<Object>> defaults;
};

} // namespace

std::string SceneWriter::Write(const Scene& scene, const SceneWriteOptions& options,
                               std::vector<SceneFileError>& problems)
{
    Writer w(options, problems);
    w.file = scene.Path();
    std::vector<const SceneObject*> roots;
    for (const SceneObject* r : scene.RootObjects())
        roots.push_back(r);
    return w.Run(roots, true);
}

std::string SceneWriter::WriteTree(const SceneObject& root, const SceneWriteOptions& options,
                                   std::vector<SceneFileError>& problems)
{
    Writer w(options, problems);
    // A tree outside any scene has no path, so its problems carry an empty file name.
    w.file = root.GetScene() ? root.GetScene()->Path() : std::string();
    return w.Run({&root}, false);
}

SceneIds SceneWriter::IdsFromBuild(const SceneDocument& document, const Scene& scene)
{
    SceneIds ids;
    std::vector<const SceneObject*> built;
    // Objects of other scenes in the same world are skipped, which leaves this scene's objects in
    // the world's order. The matching below goes by position alone: the first object found takes
    // the id of the first entry, and so on.
    for (const auto& o : scene.GetWorld().Objects())
        if (o->GetScene() == &scene)
            built.push_back(o.get());
    const auto& entries = document.Objects();
    // Pairing stops at the end of the shorter list, so surplus entries or objects get no id here.
    for (size_t i = 0; i < entries.size() && i < built.size(); ++i) {
        ids[built[i]->Handle()] = entries[i].id;
        const auto& components = built[i]->Components();
        // Only ids the file spelled out are taken over. A component without one stays out of the
        // map, and AssignIds numbers it only if something refers to it.
        for (size_t k = 0; k < entries[i].components.size() && k < components.size(); ++k)
            if (entries[i].components[k].hasId)
                ids[components[k]->Handle()] = entries[i].components[k].id;
    }
    return ids;
}

} // namespace engine
