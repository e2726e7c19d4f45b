/*
 * Loads a scene or template into a private world, changes it by command and turns it back into
 * text. Open reads the document, builds its objects and records their ids; Run and AssignGuids
 * then edit the live objects in place, and Write serialises what is left using those ids. Whether
 * the file is a template is settled once in Open and decides how guids are treated in the build,
 * in AssignGuids and in Write. Nothing reaches the disk here: the caller gets the text.
 */
#include "SceneEdit.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneBuilder.h"
#include "game/rendering/UnifiedRenderer.h"

using namespace engine;

namespace {

uint64_t Fnv1a(const std::string& text, uint64_t seed)
{
    uint64_t h = 1469598103934665603ULL ^ seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Two hashes of the same key with different seeds supply the 128 bits: the first fills the 8-4-4
// groups, the second the 4-12 groups. The text is 36 characters, so 40 bytes hold it with its
// terminator. The same key gives the same guid in every run.
std::string GuidFrom(const std::string& key)
{
    const uint64_t a = Fnv1a(key, 0), b = Fnv1a(key, 0x9E3779B97F4A7C15ULL);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return buf;
}

// Null unless the component has an authored field "guid" that is a string, so callers may read it
// as std::string without a further check.
const FieldInfo* GuidField(const Component& c)
{
    const FieldInfo* f = c.Type().FindField("guid");
    return f && f->Is(FIELD_AUTHORED) && f->type.kind == ValueKind::String ? f : nullptr;
}

// Parents come before their children, an order that "Delete Children" and AssignGuids both depend
// on.
void CollectTree(SceneObject& o, std::vector<SceneObject*>& out)
{
    out.push_back(&o);
    for (Transform* child : o.GetTransform().Children())
        CollectTree(child->GetObject(), out);
}

// Takes out of every authored list of references in the scene the entries
// that point at one of `doomed`, keeping the others in order. The lists of
// `doomed` components themselves are left; they go with their objects.
void DropListEntries(const std::vector<SceneObject*>& everything, const std::set<const Object*>& doomed)
{
    for (SceneObject* o : everything) {
        if (doomed.count(o))
            continue;
        for (const auto& c : o->Components())
            for (const TypeInfo* type = &c->Type(); type; type = type->base)
                for (const FieldInfo& f : type->fields) {
                    if (!f.Is(FIELD_AUTHORED) || f.type.kind != ValueKind::List || !f.type.element ||
                        !f.type.list)
                        continue;
                    const ValueKind element = f.type.element->kind;
                    if (element != ValueKind::ObjectRef && element != ValueKind::ComponentRef)
                        continue;
                    void* list = f.address(c.get());
                    const size_t n = f.type.list->size(list);
                    size_t kept = 0;
                    // Compacts the list in place: kept is the next free slot and never passes i.
                    // With X doomed, A X B X keeps A, moves B into slot 1 and is then cut to two
                    // entries.
                    for (size_t i = 0; i < n; ++i) {
                        auto* entry = static_cast<RefBase*>(f.type.list->at(list, i));
                        if (doomed.count(entry->GetObject()))
                            continue;
                        if (kept != i)
                            static_cast<RefBase*>(f.type.list->at(list, kept))->SetHandle(entry->Handle());
                        ++kept;
                    }
                    if (kept != n)
                        f.type.list->resize(list, kept);
                }
    }
}

} // namespace

// Walks up from the object and puts each parent's name in front. Siblings of the same name give
// the same path, and Find then returns only one of them.
std::string ObjectPath(const SceneObject& object)
{
    std::string path = object.Name();
    for (const Transform* p = object.GetTransform().Parent(); p; p = p->Parent())
        path = p->GetObject().Name() + "/" + path;
    return path;
}

SceneEdit::~SceneEdit()
{
    // Nothing built here ever came to life; the world goes with its objects.
    world.reset();
}

std::unique_ptr<SceneEdit> SceneEdit::Open(const std::string& file, std::string& error)
{
    std::unique_ptr<SceneEdit> edit(new SceneEdit());
    edit->file = file;
    // True only when the path starts with the folder; "scenes/templates/a.json" would count as a
    // scene.
    edit->isTemplate = file.rfind("templates/", 0) == 0;
    const auto kind = edit->isTemplate ? SceneDocument::Kind::Template : SceneDocument::Kind::Scene;
    SceneFileError fileError;
    auto document = SceneDocument::ReadFile(file, kind, fileError);
    if (!document) {
        error = fileError.Message();
        return nullptr;
    }
    // The world is constructed with this clock, so the clock comes first; as the member declared
    // earlier it also outlives the world.
    edit->clock = std::make_unique<SteppedClock>();
    // Nothing comes to life in the edit's world.
    edit->world = std::make_unique<World>(*edit->clock, World::ComponentSteps::Never);
    edit->scene = edit->world->CreateScene(file);
    edit->scene->SetPath(file);
    edit->world->SetActiveScene(edit->scene);
    std::vector<SceneObject*> roots;
    SceneBuildOptions options;
    options.scene = edit->scene;
    options.dropGuids = edit->isTemplate;
    if (!SceneBuilder::Build(*document, *edit->world, options, roots, fileError)) {
        error = fileError.Message();
        return nullptr;
    }
    // Taken straight after the build, before any command can change the scene, so objects and
    // document entries still correspond.
    edit->ids = SceneWriter::IdsFromBuild(*document, *edit->scene);
    return edit;
}

// Splits at the first slash: "Miner/Stack Point" looks for a root "Miner" and asks its transform
// for "Stack Point". If that root lacks the rest, the search goes on to later roots of the same
// name. Null when none fits.
SceneObject* SceneEdit::Find(const std::string& objectPath) const
{
    for (SceneObject* root : scene->RootObjects()) {
        const size_t slash = objectPath.find('/');
        const std::string first = objectPath.substr(0, slash);
        if (root->Name() != first)
            continue;
        if (slash == std::string::npos)
            return root;
        if (Transform* t = root->GetTransform().Find(objectPath.substr(slash + 1)))
            return &t->GetObject();
    }
    return nullptr;
}

bool SceneEdit::Run(const std::string& objectPath, const std::string& command, std::string& error)
{
    SceneObject* object = Find(objectPath);
    if (!object) {
        error = file + ": no object at \"" + objectPath + "\"";
        return false;
    }
    if (command == "Delete Children") {
        std::vector<SceneObject*> tree;
        CollectTree(*object, tree);
        std::vector<ObjectHandle> components;
        for (SceneObject* o : tree)
            for (const auto& c : o->Components())
                components.push_back(c->Handle());
        // Turns parent-first into last-first: a parent with A and B and a child with C are
        // destroyed as C, B, A. Handles are used so that a component already gone by its turn is
        // skipped.
        std::reverse(components.begin(), components.end());
        for (ObjectHandle h : components)
            if (Object* c = Object::Resolve(h))
                world->DestroyImmediate(c);
        return true;
    }
    if (command == "Delete Child Objects") {
        std::vector<SceneObject*> children, doomedTree, everything;
        for (Transform* child : object->GetTransform().Children())
            children.push_back(&child->GetObject());
        for (SceneObject* child : children)
            CollectTree(*child, doomedTree);
        std::set<const Object*> doomed;
        for (SceneObject* o : doomedTree) {
            doomed.insert(o);
            for (const auto& c : o->Components())
                doomed.insert(c.get());
        }
        for (SceneObject* root : scene->RootObjects())
            CollectTree(*root, everything);
        // Has to run before the objects are destroyed, since it finds the entries by comparing
        // what they point at with the doomed objects and components.
        DropListEntries(everything, doomed);
        for (SceneObject* child : children)
            world->DestroyImmediate(child);
        return true;
    }
    if (command == "Clear Unused Data") {
        std::vector<UnifiedRenderer*> renderers;
        object->GetComponents(renderers);
        if (renderers.empty()) {
            error = file + ": \"" + objectPath + "\" has no UnifiedRenderer for \"Clear Unused Data\"";
            return false;
        }
        for (UnifiedRenderer* r : renderers)
            r->ClearUnusedData();
        return true;
    }
    // The three names above are handled first, so a reflected method of the same name is not
    // reached. Only the first component with a callable, non-static method runs it; the rest are
    // left alone.
    for (const auto& c : object->Components()) {
        const MethodInfo* m = c->Type().FindMethod(command);
        if (m && m->invoke && !m->isStatic) {
            m->invoke(c.get());
            return true;
        }
    }
    std::string classes;
    for (const auto& c : object->Components())
        classes += (classes.empty() ? "" : ", ") + c->Type().name;
    error = file + ": no component of \"" + objectPath + "\" has a command \"" + command + "\" (components: " +
            (classes.empty() ? "none" : classes) + ")";
    return false;
}

std::vector<std::string> SceneEdit::AssignGuids()
{
    std::vector<std::string> notes;
    if (isTemplate)
        return notes;
    std::set<std::string> taken;
    std::vector<SceneObject*> objects;
    for (SceneObject* root : scene->RootObjects())
        CollectTree(*root, objects);
    // Guids already in the file are kept, except the second of a pair.
    for (SceneObject* o : objects) {
        // Counts every component, with or without a guid, so the number is the component's place
        // on its object, starting at 1. It tells apart two components of one class.
        int index = 0;
        for (const auto& c : o->Components()) {
            const FieldInfo* f = GuidField(*c);
            ++index;
            if (!f)
                continue;
            std::string& guid = f->Get<std::string>(c.get());
            const std::string where = ObjectPath(*o) + " " + c->Type().name;
            // An insert that fails means an earlier component holds this guid. The one met first,
            // parents before children, keeps it.
            if (!guid.empty() && taken.insert(guid).second)
                continue;
            const std::string old = guid;
            // The attempt number changes the key when a generated guid is already taken. It starts
            // at 0 for each component, so unchanged input leads to the same guids again.
            for (int attempt = 0;; ++attempt) {
                guid = GuidFrom(file + "|" + ObjectPath(*o) + "|" + c->Type().name + "|" + std::to_string(index) +
                                "|" + std::to_string(attempt));
                if (taken.insert(guid).second)
                    break;
            }
            notes.push_back(where + ": " + (old.empty() ? "new guid " : "guid " + old + " is taken; new guid ") +
                            guid);
        }
    }
    return notes;
}

// A template with no root or several adds a problem and returns an empty string, so callers should
// look at the problems before using the text. A scene may have any number of roots here.
std::string SceneEdit::Write(std::vector<SceneFileError>& problems) const
{
    SceneWriteOptions options;
    options.ids = ids;
    options.dropGuids = isTemplate;
    if (isTemplate) {
        const auto roots = scene->RootObjects();
        if (roots.size() != 1) {
            problems.push_back({file, {}, "a template has exactly one root object, this one " +
                                              std::to_string(roots.size())});
            return {};
        }
        return SceneWriter::WriteTree(*roots.front(), options, problems);
    }
    return SceneWriter::Write(*scene, options, problems);
}
