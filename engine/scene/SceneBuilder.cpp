/*
 * Turns a parsed scene document into live objects, or checks one without touching a world. Build
 * works in passes: it creates all objects with their hierarchy, then attaches all components, then
 * reads the fields, where references become handles. Check reads the same fields into throwaway
 * instances. Both share ResolveInFile and FieldsToRead, so they apply the same rules to references
 * and guids, and both stop at the first error, giving its place in the file.
 */
#include "engine/scene/SceneBuilder.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr const char* GUID_FIELD = "guid";

// What a reference names, before it is turned into a handle.
struct RefTarget {
    // Indices into the document's object list and that object's component list. A component of -1
    // means the object itself.
    int object = -1;
    int component = -1;
};

// Works out which object or component of the file a reference value names,
// and checks it against the field's type. `componentType` is called for the
// class of a component of the file.
bool ResolveInFile(const SceneDocument& doc, const json& value, const ValueType& type, RefTarget& out,
                   std::string& error)
{
    const bool wantObject = type.kind == ValueKind::ObjectRef;
    // Exactly one key is allowed, so a value holding both "object" and "component" is refused as
    // ambiguous.
    if (!value.is_object() || value.size() != 1 || (!value.contains("object") && !value.contains("component"))) {
        error = wantObject ? "expected {\"object\": id} or null" : "expected {\"component\": id}, {\"object\": id} or null";
        return false;
    }
    const bool byObject = value.contains("object");
    const json& idValue = byObject ? value["object"] : value["component"];
    if (!IsSceneId(idValue)) {
        error = "expected an integer id";
        return false;
    }
    const int64_t id = idValue.get<int64_t>();
    const SceneDocument::IdTarget* t = doc.FindId(id);
    if (!t) {
        error = "no object or component of this file has id " + std::to_string(id);
        return false;
    }
    // The owning object is found for a component id too, because the target carries both indices.
    const SceneObjectEntry& object = doc.Objects()[static_cast<size_t>(t->object)];
    if (byObject && t->component >= 0) {
        error = "id " + std::to_string(id) + " is a component; write {\"component\": " + std::to_string(id) + "}";
        return false;
    }
    if (!byObject && t->component < 0) {
        error = "id " + std::to_string(id) + " is an object; write {\"object\": " + std::to_string(id) + "}";
        return false;
    }
    if (wantObject) {
        if (!byObject) {
            error = "an object reference is written {\"object\": id}";
            return false;
        }
        out = {t->object, -1};
        return true;
    }
    // Null when the field names no particular class; any component is then accepted.
    const TypeInfo* want = type.Target();
    if (!byObject) {
        const TypeInfo* has = object.components[static_cast<size_t>(t->component)].type;
        if (want && !has->IsAssignableTo(*want)) {
            error = "component " + std::to_string(id) + " is a " + has->name + ", not a " + want->name;
            return false;
        }
        out = {t->object, t->component};
        return true;
    }
    // {"object": id} in a component field: the object's first component of that class.
    for (size_t k = 0; k < object.components.size(); ++k)
        if (!want || object.components[k].type->IsAssignableTo(*want)) {
            out = {t->object, static_cast<int>(k)};
            return true;
        }
    error = "object " + std::to_string(id) + " has no " + (want ? want->name : std::string("matching")) + " component";
    return false;
}

// The fields to read: a template's "guid" is left out when asked.
const json* FieldsToRead(const SceneComponentEntry& entry, const SceneBuildOptions& options, json& scratch)
{
    // Null means the entry has no fields at all. Otherwise the result points either into the
    // document or at `scratch`, so it holds only until `scratch` is next written.
    if (!entry.fields)
        return nullptr;
    if (!options.dropGuids || !entry.fields->contains(GUID_FIELD))
        return entry.fields;
    // The document is const and may be built again, so the guid is erased from a copy.
    scratch = *entry.fields;
    scratch.erase(GUID_FIELD);
    return &scratch;
}

} // namespace

bool SceneBuilder::Build(const SceneDocument& document, World& world, const SceneBuildOptions& options,
                         std::vector<SceneObject*>& roots, SceneFileError& error)
{
    error = SceneFileError{document.File(), {}, {}};
    const auto& entries = document.Objects();
    std::vector<SceneObject*> objects;
    std::vector<std::vector<Component*>> components(entries.size());
    objects.reserve(entries.size());
    // The caller's vector may already hold roots, and a failure must leave those alone. With 3
    // present and 2 added, the undo destroys indices 3 and 4 and shrinks back to 3.
    const size_t firstRoot = roots.size();

    Scene* scene = options.scene;
    // An explicit scene wins; otherwise the objects join the scene of the parent they hang under.
    if (!scene && options.parent)
        scene = options.parent->GetObject().GetScene();

    // Objects first, with their hierarchy and active flags, so that adding
    // components sees the final active state.
    for (const SceneObjectEntry& e : entries) {
        SceneObject* o = world.CreateObject(e.name, scene);
        o->SetTag(e.tag);
        o->SetLayer(e.layer);
        // A parent is looked up among the objects already created, so it must come earlier in the
        // document than its children. Entries without one hang under the caller's parent, if
        // given, and still count as roots.
        Transform* parent = e.parent >= 0 ? &objects[static_cast<size_t>(e.parent)]->GetTransform() : options.parent;
        if (parent)
            o->GetTransform().SetParent(parent, false);
        // The file's values are local to the parent, so they are written once the parent is set.
        o->GetTransform().SetLocalPosition(e.position);
        o->GetTransform().SetLocalRotation(e.rotation);
        o->GetTransform().SetLocalScale(e.scale);
        o->SetActive(e.active);
        objects.push_back(o);
        if (e.parent < 0)
            roots.push_back(o);
    }
    bool ok = true;
    // The break leaves only the inner loop; `ok` in the condition ends the outer one.
    for (size_t i = 0; i < entries.size() && ok; ++i)
        for (const SceneComponentEntry& c : entries[i].components) {
            Component* added = objects[i]->AddComponent(*c.type);
            if (!added) {
                error.where = c.where + "/class";
                error.what = "\"" + c.type->name + "\" is abstract and cannot be placed";
                ok = false;
                break;
            }
            // Pushed in file order, so components[i][k] matches entries[i].components[k].
            // Reference lookup and field reading both index by that.
            components[i].push_back(added);
        }

    // Every component exists by now, so a field may refer to one further down the file, and two
    // may refer to each other.
    FieldReadContext context;
    context.resolveReference = [&](const json& value, const ValueType& type, ObjectHandle& out, std::string& why) {
        RefTarget t;
        if (!ResolveInFile(document, value, type, t, why))
            return false;
        const size_t o = static_cast<size_t>(t.object);
        out = t.component < 0 ? objects[o]->Handle() : components[o][static_cast<size_t>(t.component)]->Handle();
        return true;
    };

    json scratch;
    for (size_t i = 0; i < entries.size() && ok; ++i) {
        for (size_t k = 0; k < entries[i].components.size() && ok; ++k) {
            const SceneComponentEntry& entry = entries[i].components[k];
            Component* c = components[i][k];
            if (const json* fields = FieldsToRead(entry, options, scratch)) {
                FieldError fe;
                if (!ReadFields(*fields, *c, context, entry.where + "/fields", fe)) {
                    error.where = fe.where;
                    error.what = fe.what;
                    ok = false;
                    break;
                }
            }
            // Called for components without fields too. Those later in the file have not had their
            // fields read yet, so their values cannot be relied on here.
            c->OnAfterDeserialize();
        }
    }
    if (ok)
        return true;

    // Nothing of a refused file stays: the batch has not let anything run yet,
    // so destroying the roots undoes the whole build.
    for (size_t i = firstRoot; i < roots.size(); ++i)
        world.DestroyImmediate(roots[i]);
    roots.resize(firstRoot);
    return false;
}

bool SceneBuilder::Check(const SceneDocument& document, const SceneBuildOptions& options, SceneFileError& error)
{
    error = SceneFileError{document.File(), {}, {}};
    FieldReadContext context;
    context.resolveReference = [&](const json& value, const ValueType& type, ObjectHandle& out, std::string& why) {
        RefTarget t;
        // No objects exist during a check, so a valid reference yields an empty handle and only
        // its id and class are tested.
        out = {};
        return ResolveInFile(document, value, type, t, why);
    };
    json scratch;
    for (const SceneObjectEntry& e : document.Objects())
        for (const SceneComponentEntry& entry : e.components) {
            const json* fields = FieldsToRead(entry, options, scratch);
            // With no fields to read and no preloading asked for, no instance is needed.
            if (!fields && !options.preload)
                continue;
            // The probe belongs to no object and is destroyed at the end of each round.
            std::unique_ptr<Object> probe(entry.type->factory ? entry.type->factory() : nullptr);
            if (!probe) {
                error.where = entry.where + "/class";
                error.what = "\"" + entry.type->name + "\" is abstract and cannot be placed";
                return false;
            }
            FieldError fe;
            if (fields && !ReadFields(*fields, *probe, context, entry.where + "/fields", fe)) {
                error.where = fe.where;
                error.what = fe.what;
                return false;
            }
            // Runs after the fields are read, so the component can preload what its own values
            // name.
            if (options.preload)
                if (auto* component = dynamic_cast<Component*>(probe.get()))
                    component->OnPreload();
        }
    return true;
}

} // namespace engine
