/*
 * Walks a content folder from end to end, reads it with the engine's own loaders and gathers what
 * fails as a list of problems sorted by file. ValidateContent makes one Validator and runs its
 * four passes: data assets, configuration classes, scenes with templates, and the build list. The
 * passes share the problem list and some caches, and their order matters, because the asset pass
 * fills the table that the configuration pass reads. File names and JSON pointers are handed down
 * through the calls so that a problem can say where it lies. A bad file does not end the run; the
 * checks that need it are skipped.
 */
#include "ContentValidator.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/BuildSceneList.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDocument.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/ui/UiSprites.h"
#include "game/core/ConfigurationSO.h"
#include "game/economy/Money.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/Gem.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeTypes.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Extensions of files that content names by path.
bool NamesAFile(const std::string& text)
{
    // Compared by exact case, and the text must be longer than the extension: "audio/hit.ogg"
    // counts as a file name, while ".ogg" and "hit.OGG" do not. There is no ".json" here, so Files
    // does not look for data files that a text names.
    static const char* const EXTENSIONS[] = {".ogg", ".wav", ".flac", ".gltf", ".glb", ".bin", ".png", ".ttf"};
    for (const char* ext : EXTENSIONS) {
        const size_t n = std::char_traits<char>::length(ext);
        if (text.size() > n && text.compare(text.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

// Makes an object key fit to be one step of a JSON pointer, where "/" parts the steps and "~"
// starts an escape. The key "a/b~c" becomes "a~1b~0c". Each character of the key is read once, so
// a "~" written for a slash is not escaped again.
std::string Escape(const std::string& key)
{
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Holds the state of one check. Run clears neither the problem list nor the tables, so a second
// call on the same object would count each asset and report each problem again; use a new object
// for each run.
class Validator {
public:
    explicit Validator(const fs::path& assets) : root(assets) {}

    std::vector<ContentProblem> Run()
    {
        // The folder is set before anything else because the resolving and loading below go by it.
        engine::AssetPaths::UseContentFolder(root);
        // Both caches are emptied so that an asset or template loaded earlier, perhaps from
        // another folder, cannot stand in for the file being checked.
        engine::Resources::UnloadAll();
        engine::SceneTemplate::UnloadAll();
        engine::SceneTemplate::InstallResolver();
        // Must stay ahead of Configurations, which reads the table filled here; with that table
        // empty, each concrete configuration class would be reported as having no asset.
        DataAssets();
        Configurations();
        Scenes();
        BuildList();
        // Brings together problems that different passes found in one file. The sort is stable, so
        // within a file they keep the order in which they were found.
        std::stable_sort(problems.begin(), problems.end(), [](const ContentProblem& a, const ContentProblem& b) {
            return a.file < b.file;
        });
        return problems;
    }

private:
    void Add(std::string file, std::string where, std::string what)
    {
        problems.push_back({std::move(file), std::move(where), std::move(what)});
    }

    // An engine message already names the file and the place.
    void AddMessage(const std::string& file, const std::string& message)
    {
        // Splits a message back into its parts so that the file is not named twice. With file
        // "a.json", the message "a.json: /fields/x: too short" gives the place "/fields/x" and the
        // text "too short". A message that does not start with the file's name is kept whole, with
        // no place.
        const std::string prefix = file + ": ";
        if (message.rfind(prefix, 0) == 0) {
            std::string rest = message.substr(prefix.size());
            std::string where;
            if (!rest.empty() && rest[0] == '/') {
                // Without a second ": " the whole rest is taken as the place and the text stays
                // empty; substr accepts npos as "to the end".
                const size_t colon = rest.find(": ");
                where = rest.substr(0, colon);
                rest = colon == std::string::npos ? std::string() : rest.substr(colon + 2);
            }
            Add(file, where, rest);
        } else {
            Add(file, {}, message);
        }
    }

    // Gives paths relative to the content folder with forward slashes, which the prefix tests
    // elsewhere ("templates/", "resources/Configurations/") rely on. They are sorted because a
    // directory is walked in no fixed order, and that order decides which of two duplicates is
    // called the first. A missing folder gives an empty list, not a problem.
    std::vector<std::string> JsonFiles(const fs::path& dir) const
    {
        std::vector<std::string> out;
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            return out;
        // With an error code, a failure to open or step turns the iterator into the end iterator,
        // so the walk stops with what it has instead of throwing.
        for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json")
                out.push_back(fs::relative(it->path(), root).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // On false the problem has already been added, so callers just move on to the next file. A
    // file that cannot be opened gives an empty text, which fails to parse and is reported in the
    // same way.
    bool ReadJson(const std::string& file, json& out)
    {
        std::ifstream in(root / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            out = json::parse(text.str());
        } catch (const json::parse_error& e) {
            Add(file, {}, std::string("not JSON: ") + e.what());
            return false;
        }
        return true;
    }

    // Every text that names a file must name one that is there.
    void Files(const std::string& file, const json& value, const std::string& where)
    {
        // Goes down through the whole document and lengthens the pointer at each step: in
        // {"sounds": [{"clip": "hit.ogg"}]} the text is reached at "/sounds/0/clip". Numbers,
        // booleans and nulls end the descent with nothing to check.
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            if (!NamesAFile(text))
                return;
            std::string error;
            // An empty path means the name itself was refused, and `error` says why. A name that
            // resolves may still have no file behind it, so that is tested separately, and only a
            // file that is there goes on to Media.
            const fs::path target = engine::AssetPaths::Resolve(text, error);
            if (target.empty())
                Add(file, where, error);
            else if (!fs::is_regular_file(target))
                Add(file, where, "names \"" + text + "\", which is not in the content folder");
            else
                Media(text, target);
        } else if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it)
                Files(file, *it, where + "/" + Escape(it.key()));
        } else if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i)
                Files(file, value[i], where + "/" + std::to_string(i));
        }
    }

    // A model, sound or image that content names must read as one, as the
    // game reads it (each file checked once, however often it is named).
    void Media(const std::string& name, const fs::path& file)
    {
        // The name is marked before the file is read, so a broken file is reported once too, under
        // its own name and not at each place that names it.
        if (!checkedMedia.insert(name).second)
            return;
        // Extensions without a branch below, .bin and .ttf, are checked only for being there.
        const std::string ext = file.extension().string();
        std::string error;
        if (ext == ".gltf" || ext == ".glb") {
            // Read afresh: the game's cache may hold a model of that name from another folder. The meshes it
            // adds to the mesh library point at its materials, so it is kept for the run.
            static std::vector<std::unique_ptr<engine::Model>> read;
            if (auto model = engine::Model::Read(file.string(), name, error))
                read.push_back(std::move(model));
            else
                AddMessage(name, error);
        } else if (ext == ".ogg" || ext == ".wav" || ext == ".flac") {
            const engine::AudioClipLoad load = engine::AudioClip::FromFile(file);
            if (!load.clip)
                AddMessage(name, Named(load.error, file, name));
        } else if (ext == ".png") {
            engine::PixelImage pixels;
            // The decoded size is needed for the border check, so the border of an image that does
            // not read is not looked at.
            if (!engine::ReadImage(file.string(), pixels, &error))
                Add(name, {}, error);
            else
                SpriteBorder(name, file, pixels);
        }
    }

    // `message` with the file's full path at its start replaced by its name in the content folder.
    static std::string Named(const std::string& message, const fs::path& file, const std::string& name)
    {
        // Lets AddMessage recognise the file: a message that starts with the full disk path is
        // made to start with `name`, the prefix AddMessage strips. Any other message passes
        // through unchanged.
        const std::string full = file.generic_string();
        return message.rfind(full, 0) == 0 ? name + message.substr(full.size()) : message;
    }

    // An image's nine-slice border file, when it has one, must hold a border
    // that fits the image.
    void SpriteBorder(const std::string& name, const fs::path& image, const engine::PixelImage& pixels)
    {
        // The border file lies beside the image under the same name: "ui/panel.png" goes with
        // "ui/panel.json". An image without one is fine.
        fs::path border = image;
        border.replace_extension(".json");
        if (!fs::is_regular_file(border))
            return;
        // The same change made to the content name, so that the problem shows the path inside the
        // content folder and not the one on disk.
        fs::path sidecar = fs::path(name).replace_extension(".json");
        std::ifstream in(border, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        engine::Vec4 value;
        if (!engine::UiSprites::ParseBorder(text.str(), pixels.width, pixels.height, value, error))
            Add(sidecar.generic_string(), "/border", error);
    }

    // Looks at each file under resources/ as plain JSON for the files it names, then as an engine
    // asset. Whatever loads is sorted by its real class, for the rules that apply to
    // configurations and pickaxes.
    void DataAssets()
    {
        for (const std::string& file : JsonFiles(root / "resources")) {
            json raw;
            if (!ReadJson(file, raw))
                continue;
            Files(file, raw, "");
            // Cuts off "resources/" (10 characters) and ".json" (5), which is where the 15 comes
            // from. "resources/Pickaxes/Iron.json" has 28 characters, so 13 are kept from position
            // 10: "Pickaxes/Iron".
            const std::string path = file.substr(std::string("resources/").size(), file.size() - 15);
            engine::AssetLoad load = engine::Resources::Load(path);
            if (!load) {
                AddMessage(file, load.error);
                continue;
            }
            assetFiles[load.asset] = file;
            // Filed under the asset's own class, not its base. A configuration stored outside
            // resources/Configurations/ is not counted, so a class whose one asset lies elsewhere
            // is reported as having none.
            if (const auto* config = dynamic_cast<const ConfigurationSO*>(load.asset))
                if (file.rfind("resources/Configurations/", 0) == 0)
                    configs[&config->Type()].push_back(file);
            if (const auto* pickaxe = dynamic_cast<const Pickaxe*>(load.asset))
                Tables(file, *pickaxe);
        }
    }

    // Pairs each table with the level limit it is read by: the radius goes with the top level and
    // the range with the bottom level, each beside its own price table.
    void Tables(const std::string& file, const Pickaxe& p)
    {
        const struct {
            const char* field;
            size_t size;
            const char* levels;
            int maxLevel;
        } tables[] = {
            {"topUpgradePrice", p.topUpgradePrice.size(), "topMaxLevel", p.topMaxLevel},
            {"botUpgradePrice", p.botUpgradePrice.size(), "botMaxLevel", p.botMaxLevel},
            {"pickaxeRadius", p.pickaxeRadius.size(), "topMaxLevel", p.topMaxLevel},
            {"pickaxeRange", p.pickaxeRange.size(), "botMaxLevel", p.botMaxLevel},
        };
        // A table may be longer than its limit but not shorter: 4 entries with a limit of 5 are
        // reported, 6 are not. The test for a limit above 0 comes first because a negative one
        // would turn into a huge size_t.
        for (const auto& t : tables)
            if (t.maxLevel > 0 && t.size < static_cast<size_t>(t.maxLevel))
                Add(file, std::string("/fields/") + t.field,
                    std::to_string(t.size) + " entries; " + t.levels + " " + std::to_string(t.maxLevel) +
                        " needs one per level");
    }

    void Configurations()
    {
        const engine::TypeInfo& base = ConfigurationSO::StaticType();
        for (const auto& module : engine::TypeRegistry::Get().Modules()) {
            for (const engine::TypeInfo* type : module.types) {
                // An abstract class can have no asset of its own, and the base only marks the
                // family, so neither needs a file.
                if (type == &base || type->isAbstract || !type->IsSubclassOf(base))
                    continue;
                // Looking up a class that no asset was filed under adds an empty list, which is
                // just the case reported next.
                const auto& files = configs[type];
                if (files.empty())
                    Add("resources/Configurations/" + type->name + ".json", {},
                        "no asset of the configuration class " + type->name + " (each has exactly one)");
                // Starts at 1 because files[0] is the one allowed. The files were filed in path
                // order, so "the first" is the same on each run.
                for (size_t i = 1; i < files.size(); ++i)
                    Add(files[i], "/class",
                        "a second asset of the configuration class " + type->name + " (the first is " + files[0] +
                            "); each has exactly one");
            }
        }
    }

    void Scenes()
    {
        std::vector<std::string> files = JsonFiles(root / "templates");
        // The build list lies among the scenes but is no scene; BuildList checks it.
        for (const std::string& f : JsonFiles(root / "scenes"))
            if (f != engine::BuildSceneList::DEFAULT_FILE)
                files.push_back(f);
        // Declared outside the loop so that a guid is compared across all scenes, not just within
        // one.
        std::map<std::string, std::string> guids; // guid -> where first seen
        for (const std::string& file : files) {
            const bool isTemplate = file.rfind("templates/", 0) == 0;
            json raw;
            if (!ReadJson(file, raw))
                continue;
            Files(file, raw, "");
            engine::SceneFileError error;
            auto doc = engine::SceneDocument::ReadFile(
                file, isTemplate ? engine::SceneDocument::Kind::Template : engine::SceneDocument::Kind::Scene, error);
            if (!doc) {
                Add(file, error.where, error.what);
                continue;
            }
            engine::SceneBuildOptions options;
            options.dropGuids = isTemplate;
            // A failed check does not skip the file. The rules below still go over its objects, so
            // one run can report both kinds of problem.
            if (!engine::SceneBuilder::Check(*doc, options, error))
                Add(file, error.where, error.what);
            for (const engine::SceneObjectEntry& o : doc->Objects()) {
                bool hasMoney = false;
                for (const engine::SceneComponentEntry& c : o.components) {
                    hasMoney = hasMoney || c.type->IsSubclassOf(Money::StaticType());
                    // Templates are left out of the guid rule; they are also checked with
                    // dropGuids set.
                    if (!isTemplate)
                        Guid(file, c, guids);
                    if (c.type->IsSubclassOf(UpgradePub::StaticType()))
                        Shop(file, c);
                    if (c.type->name == "MeshRenderer")
                        MeshName(file, c);
                    if (c.type->IsSubclassOf(Gem::StaticType()))
                        Divisible(file, *doc, c);
                }
                // Decided only after the loop, since the Money component may be the last one on
                // the object.
                if (o.tag == "Money" && !hasMoney)
                    Add(file, o.where, "\"" + o.name + "\" is tagged \"Money\" but carries no Money component");
            }
        }
    }

    void Guid(const std::string& file, const engine::SceneComponentEntry& c, std::map<std::string, std::string>& seen)
    {
        // The rule is for classes whose "guid" is an authored string field. A class without such a
        // field has nothing to fill in, so it is passed over.
        const engine::FieldInfo* field = c.type->FindField("guid");
        if (!field || !field->Is(engine::FIELD_AUTHORED) || field->type.kind != engine::ValueKind::String)
            return;
        const json* value = c.fields && c.fields->contains("guid") ? &(*c.fields)["guid"] : nullptr;
        const std::string where = c.where + "/fields/guid";
        // Missing, not a string and empty are treated alike. The problem points at the component,
        // since the field may not exist.
        if (!value || !value->is_string() || value->get<std::string>().empty()) {
            Add(file, c.where, "a placed " + c.type->name + " without a guid (scenetool gives it one)");
            return;
        }
        const std::string guid = value->get<std::string>();
        // emplace leaves an existing entry alone, so a third use of a guid is also reported
        // against the first place it was seen.
        auto [it, fresh] = seen.emplace(guid, file + ": " + where);
        if (!fresh)
            Add(file, where, "the guid \"" + guid + "\" is also at " + it->second);
    }

    // A divisible crystal gives fragments made from its fragment template,
    // one per mining, hiding one of its visible pieces each time: the
    // template must make a crystal, and there must be a piece to hide for
    // each of the `fragmentCount` fragments.
    void Divisible(const std::string& file, const engine::SceneDocument& doc, const engine::SceneComponentEntry& c)
    {
        const json* fields = c.fields;
        // Only a literal true makes the crystal divisible; a missing field or any other value ends
        // the check here.
        if (!fields || !fields->contains("difragmentable") || (*fields)["difragmentable"] != true)
            return;
        const json* fragment = fields->contains("fragment") ? &(*fields)["fragment"] : nullptr;
        if (!fragment || !fragment->is_object() || !fragment->contains("template") ||
            !(*fragment)["template"].is_string())
            Add(file, c.where + "/fields/fragment", "a divisible crystal without a fragment template");
        else
            FragmentTemplate(file, c.where + "/fields/fragment", (*fragment)["template"].get<std::string>());

        const json* count = fields->contains("fragmentCount") ? &(*fields)["fragmentCount"] : nullptr;
        // A missing or non-integer count becomes 0 and falls into the "no fragments" case, which
        // also catches negative counts before the cast to size_t below.
        const int fragments = count && count->is_number_integer() ? count->get<int>() : 0;
        const json* parts = fields->contains("visualParts") ? &(*fields)["visualParts"] : nullptr;
        const size_t pieces = parts && parts->is_array() ? parts->size() : 0;
        if (fragments < 1)
            Add(file, c.where + "/fields/fragmentCount", "a divisible crystal with no fragments to give");
        else if (pieces != static_cast<size_t>(fragments))
            Add(file, c.where + "/fields/visualParts",
                std::to_string(pieces) + " visible pieces for fragmentCount " + std::to_string(fragments) +
                    "; one piece is hidden per fragment");
        // Runs even when the counts disagree, so that hidden pieces are reported in the same run.
        for (size_t i = 0; i < pieces; ++i) {
            const json& part = (*parts)[i];
            if (!part.is_object() || !part.contains("object") || !part["object"].is_number_integer())
                continue; // the scene check reports it
            const auto* target = doc.FindId(part["object"].get<int64_t>());
            // A piece is an object to hide, so an id that belongs to a component (index 0 or more)
            // is passed over here.
            if (!target || target->component >= 0)
                continue; // likewise
            if (!Shows(doc, target->object))
                Add(file, c.where + "/fields/visualParts/" + std::to_string(i),
                    "the piece \"" + doc.Objects()[static_cast<size_t>(target->object)].name +
                        "\" shows nothing (it is inactive, or neither it nor anything under it has a renderer)");
        }
    }

    // Whether the object at `index` is active and it, or an active object
    // under it, carries a mesh renderer.
    static bool Shows(const engine::SceneDocument& doc, int index)
    {
        const auto& objects = doc.Objects();
        // An inactive object hides everything under it, so its children are not searched.
        if (!objects[static_cast<size_t>(index)].active)
            return false;
        for (const auto& c : objects[static_cast<size_t>(index)].components)
            if (c.type->name == "MeshRenderer")
                return true;
        // Searching only after `index` relies on parents standing before their children in the
        // list. It also ends the recursion, since each call starts further on.
        for (size_t i = static_cast<size_t>(index) + 1; i < objects.size(); ++i)
            if (objects[i].parent == index && Shows(doc, static_cast<int>(i)))
                return true;
        return false;
    }

    void FragmentTemplate(const std::string& file, const std::string& where, const std::string& name)
    {
        // Remembers the answer for each template, so one used by many crystals is read once, while
        // each crystal that uses a bad one still gets its own problem.
        auto known = fragmentTemplates.find(name);
        if (known == fragmentTemplates.end()) {
            engine::SceneFileError error;
            auto doc = engine::SceneDocument::ReadFile(name, engine::SceneDocument::Kind::Template, error);
            bool carries = false;
            // The first object is the root, and only its components count; a Gem on a child does
            // not make the template a crystal.
            if (doc && !doc->Objects().empty())
                for (const auto& c : doc->Objects().front().components)
                    carries = carries || (c.type && c.type->IsSubclassOf(Gem::StaticType()));
            // A template that does not read is reported by the reference check.
            known = fragmentTemplates.emplace(name, !doc || carries).first;
        }
        if (!known->second)
            Add(file, where, "the fragment template \"" + name + "\" carries no Gem on its root object");
    }

    // A mesh is a generated shape ("Box") or a mesh of a model file
    // ("models/Miner.gltf#Head": a mesh or node of that name in the file).
    void MeshName(const std::string& file, const engine::SceneComponentEntry& c)
    {
        // Nothing is reported for a missing or empty mesh name; the rule is only about names that
        // lead nowhere.
        if (!c.fields || !c.fields->contains("mesh") || !(*c.fields)["mesh"].is_string())
            return;
        const std::string mesh = (*c.fields)["mesh"].get<std::string>();
        const std::string where = c.where + "/fields/mesh";
        if (mesh.empty())
            return;
        const size_t hash = mesh.find('#');
        if (hash == std::string::npos) {
            if (!engine::MeshLibrary::Find(mesh))
                Add(file, where, "no mesh \"" + mesh + "\": not a generated shape, and names no model file (file#mesh)");
            return;
        }
        // "models/Miner.gltf#Head" is cut into the file "models/Miner.gltf" and the part "Head".
        const std::string model = mesh.substr(0, hash), part = mesh.substr(hash + 1);
        std::string error;
        const fs::path path = engine::AssetPaths::Resolve(model, error);
        json doc;
        if (path.empty() || !fs::is_regular_file(path)) {
            Add(file, where, "the model file \"" + model + "\" is not in the content folder");
            return;
        }
        // Files does not see this model, because the text ends in the part's name and not in an
        // extension, so the check that it reads is started from here.
        Media(model, path);
        if (path.extension() != ".gltf")
            return; // a binary model is checked by its loader
        std::ifstream in(path, std::ios::binary);
        // The false asks for a discarded value instead of an exception when the text is not JSON.
        doc = json::parse(in, nullptr, false);
        if (doc.is_discarded())
            return; // the model check reports it, once
        // The part may be either a mesh or a node, and the first match ends the search. An entry
        // without a name counts as an empty one.
        for (const char* list : {"meshes", "nodes"})
            if (doc.contains(list))
                for (const json& m : doc[list])
                    if (m.value("name", "") == part)
                        return;
        Add(file, where, "\"" + model + "\" has no mesh or node named \"" + part + "\"");
    }

    void Shop(const std::string& file, const engine::SceneComponentEntry& c)
    {
        const json* list = c.fields && c.fields->contains("pickaxes") ? &(*c.fields)["pickaxes"] : nullptr;
        const std::string where = c.where + "/fields/pickaxes";
        // Without a list there is nothing to go through, so the check ends. A list of the wrong
        // length is reported, but its entries are still checked for order.
        if (!list || !list->is_array()) {
            Add(file, where, "the shop offers no pickaxes");
            return;
        }
        const size_t kinds = PickaxeTypes::KIND_COUNT;
        if (list->size() != kinds)
            Add(file, where,
                std::to_string(list->size()) + " pickaxes; the shop offers one per kind (" + std::to_string(kinds) +
                    ")");
        for (size_t k = 0; k < list->size(); ++k) {
            const json& e = (*list)[k];
            if (!e.is_object() || !e.contains("asset") || !e["asset"].is_string())
                continue; // the scene check reports it
            const auto* p = engine::Resources::Load<Pickaxe>(e["asset"].get<std::string>());
            if (!p)
                continue;
            // Place k must hold the pickaxe whose kind value is k. If places 1 and 2 are swapped,
            // both are reported, one as kind 2 at place 1 and the other as kind 1 at place 2.
            const int kind = static_cast<int>(p->pickaxeUsed);
            if (kind != static_cast<int>(k))
                Add(file, where + "/" + std::to_string(k),
                    "\"" + e["asset"].get<std::string>() + "\" is kind " + std::to_string(kind) + " at place " +
                        std::to_string(k) + "; the pickaxes go in kind order (Stone, Iron, Gold, Diamond)");
        }
    }

    void BuildList()
    {
        engine::BuildSceneList list;
        std::string error;
        // If the list itself does not read, its scenes are unknown, so only that one problem is
        // reported.
        if (!engine::BuildSceneList::Load(engine::BuildSceneList::DEFAULT_FILE, list, error)) {
            AddMessage(engine::BuildSceneList::DEFAULT_FILE, error);
            return;
        }
        for (size_t i = 0; i < list.Scenes().size(); ++i) {
            std::string why;
            // Only the presence of the file is checked here; its contents are read in the Scenes
            // pass when it lies under scenes/.
            const fs::path p = engine::AssetPaths::Resolve(list.Scenes()[i].path, why);
            if (p.empty() || !fs::is_regular_file(p))
                Add(engine::BuildSceneList::DEFAULT_FILE, "/scenes/" + std::to_string(i) + "/path",
                    "the scene file \"" + list.Scenes()[i].path + "\" is not in the content folder");
        }
        if (list.Scenes().empty())
            Add(engine::BuildSceneList::DEFAULT_FILE, "/scenes", "the build lists no scene");
    }

    fs::path root;
    std::vector<ContentProblem> problems;
    // Names as the content writes them, whether or not the file turned out to read.
    std::set<std::string> checkedMedia;
    std::map<std::string, bool> fragmentTemplates; // template -> its root carries a Gem
    std::map<const engine::DataAsset*, std::string> assetFiles;
    // Filled by DataAssets and read by Configurations; each list is in path order.
    std::map<const engine::TypeInfo*, std::vector<std::string>> configs;
};

} // namespace

std::string ContentProblem::Message() const
{
    // The place is left out along with its ": " when the problem concerns the whole file, giving
    // "file: what".
    std::string m = file;
    if (!where.empty())
        m += ": " + where;
    return m + ": " + what;
}

// The Validator lives only for this call, so its tables start empty each time. The engine's
// content folder and the models kept by Media outlast it.
std::vector<ContentProblem> ValidateContent(const fs::path& assets) { return Validator(assets).Run(); }
