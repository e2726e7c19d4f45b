// Which area may include which. cmake/layers.txt lists the areas (a folder
// below engine/ or game/, or a few folders as one layer) and the edges between
// them; the build makes each area a library that sees only the areas it links
// (cmake/Layers.cmake), and this test holds the sources to the finer rules the
// build cannot see:
//   - an include from one area into another is an edge of the table;
//   - a header includes another area only through a public edge (a private one
//     is for .cpp files: whoever includes the header would need it too);
//   - every edge of the table is used, and a public one by a header (an edge
//     nothing needs is a hole in the fence);
//   - the public edges form no cycle;
//   - the folders of one layer (game/mining and game/economy) name each other's
//     classes in their headers only through the other's forward-declaration
//     header (MiningFwd.h, EconomyFwd.h), which declares only classes its
//     folder defines.
// docs/layers.md tells how to change the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path ROOT = MINER_SOURCE_DIR;
const std::string TABLE = "cmake/layers.txt";

struct Area {
    std::vector<std::string> folders;
    std::set<std::string> publicUses, privateUses;
};

struct Layers {
    std::map<std::string, Area> areas;
    std::map<std::string, std::string> areaOfFolder;
    std::vector<std::string> errors;
};

// The same grammar cmake/Layers.cmake reads: an area at the start of a line,
// "= folder ..." when it is more than its own folder, then indented "public"
// and "private" lines; "#" starts a comment.
Layers ReadLayers(std::istream& in)
{
    static const std::regex areaLine(R"(^([a-z0-9_/]+)\s*(?:=(.*))?$)");
    static const std::regex useLine(R"(^\s+(public|private)\s+(.*)$)");
    Layers layers;
    Area* current = nullptr;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::smatch m;
        std::vector<std::string> words;
        const auto split = [&words](const std::string& text) {
            std::istringstream s(text);
            for (std::string w; s >> w;)
                words.push_back(w);
        };
        if (std::regex_match(line, m, areaLine)) {
            const std::string name = m[1];
            if (layers.areas.count(name))
                layers.errors.push_back(TABLE + ":" + std::to_string(number) + ": the area " + name +
                                        " is listed twice");
            current = &layers.areas[name];
            split(m[2]);
            current->folders = words.empty() ? std::vector<std::string>{name} : words;
            for (const std::string& folder : current->folders)
                layers.areaOfFolder[folder] = name;
        } else if (std::regex_match(line, m, useLine) && current) {
            split(m[2]);
            (m[1] == "public" ? current->publicUses : current->privateUses).insert(words.begin(), words.end());
        } else {
            layers.errors.push_back(TABLE + ":" + std::to_string(number) + ": cannot read \"" + line +
                                    "\": expected an area at the start of a line, or an indented \"public\" or "
                                    "\"private\" line under one");
        }
    }
    for (const auto& [name, area] : layers.areas)
        for (const auto* uses : {&area.publicUses, &area.privateUses})
            for (const std::string& use : *uses)
                if (!layers.areas.count(use))
                    layers.errors.push_back(TABLE + ": " + name + " uses " + use + ", which is no area of the table");
    return layers;
}

// The folder of the table a path lies in: game/core/Korvo/X.h -> game/core,
// engine/EngineModule.h -> engine.
std::string FolderOf(const std::string& path)
{
    const size_t first = path.find('/');
    const size_t second = path.find('/', first + 1);
    return second == std::string::npos ? path.substr(0, first) : path.substr(0, second);
}

// engine/ui/Button.h -> engine/ui; game/mining/Gem.h -> game/gameplay;
// engine/EngineModule.h -> engine; "" for a folder no area holds.
std::string AreaOf(const Layers& layers, const std::string& path)
{
    const auto found = layers.areaOfFolder.find(FolderOf(path));
    return found == layers.areaOfFolder.end() ? "" : found->second;
}

bool IsHeader(const std::string& path) { return path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0; }

bool IsForwardHeader(const std::string& path)
{
    return path.size() > 5 && path.compare(path.size() - 5, 5, "Fwd.h") == 0;
}

struct SourceFile {
    std::string path; // from the top, engine/core/Object.h
    std::string text;
};

struct Line {
    const SourceFile* file;
    int number;
    std::string text;
};

void ForEachLine(const std::vector<SourceFile>& files, const std::function<void(const Line&)>& visit)
{
    for (const SourceFile& file : files) {
        std::istringstream in(file.text);
        int number = 0;
        for (std::string text; std::getline(in, text);)
            visit({&file, ++number, text});
    }
}

std::string Where(const Line& line) { return line.file->path + ":" + std::to_string(line.number); }

// Every breach of the rules above, one message each that says where and how to
// mend it. `files` are the sources below engine/ and game/.
std::vector<std::string> CheckLayers(const Layers& layers, const std::vector<SourceFile>& files)
{
    static const std::regex include(R"re(^\s*#\s*include\s+"((?:engine|game)/[^"]+)")re");
    static const std::regex classDefinition(R"(^(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::(?!:)|\{|$))");
    static const std::regex classDeclaration(R"(^\s*(?:class|struct)\s+(\w+)\s*;)");
    std::vector<std::string> problems;

    std::map<std::string, std::set<std::string>> usedByHeaders, usedBySources;
    std::map<std::string, std::map<std::string, std::string>> classesOfFolder; // folder -> class -> where
    std::map<std::string, std::string> forwardHeaders; // folder -> its *Fwd.h
    std::set<std::string> unknownFolders;
    ForEachLine(files, [&](const Line& line) {
        const std::string from = AreaOf(layers, line.file->path);
        if (from.empty()) {
            if (unknownFolders.insert(FolderOf(line.file->path)).second)
                problems.push_back(line.file->path + ": its folder is in no area of " + TABLE +
                                   ": add it there, with the areas it uses");
            return;
        }
        if (IsForwardHeader(line.file->path))
            forwardHeaders.emplace(FolderOf(line.file->path), line.file->path);
        std::smatch m;
        if (IsHeader(line.file->path) && std::regex_search(line.text, m, classDefinition))
            classesOfFolder[FolderOf(line.file->path)].emplace(m[1], Where(line));
        if (!std::regex_search(line.text, m, include))
            return;
        const std::string target = m[1];
        const std::string to = AreaOf(layers, target);
        const bool header = IsHeader(line.file->path);
        if (to.empty()) {
            problems.push_back(Where(line) + " includes " + target + ", which lies in no area of " + TABLE);
            return;
        }
        if (to == from) {
            // One layer of several folders: a header reaches a sibling
            // folder only through its forward-declaration header.
            if (header && FolderOf(target) != FolderOf(line.file->path) && !IsForwardHeader(target))
                problems.push_back(Where(line) + " includes " + target + ": a header of " +
                                   FolderOf(line.file->path) + " names the classes of " + FolderOf(target) +
                                   " only through its forward-declaration header (the *Fwd.h there); include "
                                   "the definition in the .cpp");
            return;
        }
        (header ? usedByHeaders : usedBySources)[from].insert(to);
        const Area& area = layers.areas.at(from);
        if (area.publicUses.count(to))
            return;
        if (area.privateUses.count(to)) {
            if (header)
                problems.push_back(Where(line) + " includes " + target + " in a header, but " + TABLE + " lets " +
                                   from + " use " + to + " only in its .cpp files: move the include into the "
                                   ".cpp, or move " + to + " to the public line of " + from +
                                   " (its users then see " + to + " too)");
            return;
        }
        problems.push_back(Where(line) + " includes " + target + ": " + from + " may not use " + to + " (add " + to +
                           " to " + from + " in " + TABLE + " only if the layering is meant to change)");
    });

    for (const auto& [name, area] : layers.areas) {
        for (const std::string& to : area.publicUses) {
            if (usedByHeaders[name].count(to))
                continue;
            if (usedBySources[name].count(to))
                problems.push_back(TABLE + ": " + name + " lists " + to + " as public, but only its .cpp files "
                                   "include it: move " + to + " to the private line of " + name);
            else
                problems.push_back(TABLE + ": " + name + " lists " + to + " as public, but no file of " + name +
                                   " includes it: remove " + to + " from the public line of " + name);
        }
        for (const std::string& to : area.privateUses)
            if (!usedBySources[name].count(to) && !usedByHeaders[name].count(to))
                problems.push_back(TABLE + ": " + name + " lists " + to + " as private, but no file of " + name +
                                   " includes it: remove " + to + " from the private line of " + name);
    }

    // The public edges, walked depth first: a cycle is a way back to an area
    // still on the stack.
    std::map<std::string, int> state; // 1 on the stack, 2 done
    std::vector<std::string> stack;
    std::function<void(const std::string&)> walk = [&](const std::string& name) {
        state[name] = 1;
        stack.push_back(name);
        for (const std::string& to : layers.areas.at(name).publicUses) {
            if (!layers.areas.count(to))
                continue;
            if (state[to] == 1) {
                std::string cycle;
                for (auto at = std::find(stack.begin(), stack.end(), to); at != stack.end(); ++at)
                    cycle += *at + " -> ";
                problems.push_back(TABLE + ": the public edges form a cycle, " + cycle + to +
                                   ": the headers of these areas include each other; one of the edges must become "
                                   "private (its include moved into a .cpp) or go");
            } else if (state[to] == 0) {
                walk(to);
            }
        }
        stack.pop_back();
        state[name] = 2;
    };
    for (const auto& entry : layers.areas)
        if (state[entry.first] == 0)
            walk(entry.first);

    // Forward declarations between the folders of one layer.
    ForEachLine(files, [&](const Line& line) {
        const std::string& path = line.file->path;
        const std::string area = AreaOf(layers, path);
        std::smatch m;
        if (area.empty() || !IsHeader(path) || !std::regex_search(line.text, m, classDeclaration))
            return;
        const std::string name = m[1];
        const std::string folder = FolderOf(path);
        if (IsForwardHeader(path)) {
            if (!classesOfFolder[folder].count(name))
                problems.push_back(Where(line) + " declares class " + name + ", which no header of " + folder +
                                   " defines: remove it (or define it there)");
            return;
        }
        for (const std::string& sibling : layers.areas.at(area).folders) {
            if (sibling == folder || !classesOfFolder[sibling].count(name))
                continue;
            const auto fwd = forwardHeaders.find(sibling);
            problems.push_back(Where(line) + " declares class " + name + " of " + sibling + " itself: include " +
                               (fwd == forwardHeaders.end() ? "a forward-declaration header of " + sibling + " (*Fwd.h)"
                                                            : fwd->second) +
                               " instead (and add " + name + " there if it is missing)");
        }
    });
    return problems;
}

std::vector<SourceFile> ReadTree()
{
    std::vector<SourceFile> files;
    for (const char* layer : {"engine", "game"})
        for (const auto& entry : fs::recursive_directory_iterator(ROOT / layer)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            files.push_back({fs::relative(entry.path(), ROOT).generic_string(), text.str()});
        }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

TEST(IncludeEdges, TheTreeKeepsToTheTable)
{
    std::ifstream in(ROOT / TABLE);
    ASSERT_TRUE(in) << "cannot read " << ROOT / TABLE;
    const Layers layers = ReadLayers(in);
    for (const std::string& error : layers.errors)
        ADD_FAILURE() << error;
    ASSERT_GT(layers.areas.size(), 10u) << TABLE << " lists almost no area";
    for (const auto& [folder, area] : layers.areaOfFolder)
        EXPECT_TRUE(fs::is_directory(ROOT / folder)) << TABLE << ": " << area << " names " << folder
                                                     << ", which is no folder";

    const std::vector<SourceFile> files = ReadTree();
    ASSERT_GT(files.size(), 100u) << "almost no source found under " << ROOT;
    for (const std::string& problem : CheckLayers(layers, files))
        ADD_FAILURE() << problem;
}

// The checker on small trees: each kind of breach is found and says where.
TEST(IncludeEdges, EachKindOfBreachIsReported)
{
    static const std::string TABLE_TEXT = "engine/core\n"
                                          "engine/render\n"
                                          "  public engine/core\n"
                                          "engine/ui\n"
                                          "  public engine/core\n"
                                          "  private engine/render\n"
                                          "game/gameplay = game/mining game/economy\n"
                                          "  public engine/core\n";
    // A tree that keeps to the table; each case adds or replaces one file.
    const std::vector<SourceFile> base = {
        {"engine/core/Object.h", "#pragma once\nclass Object {};\n"},
        {"engine/render/Mesh.h", "#include \"engine/core/Object.h\"\n"},
        {"engine/ui/Button.h", "#include \"engine/core/Object.h\"\n"},
        {"engine/ui/Button.cpp", "#include \"engine/ui/Button.h\"\n#include \"engine/render/Mesh.h\"\n"},
        {"game/mining/Gem.h", "#include \"engine/core/Object.h\"\n#include \"game/economy/EconomyFwd.h\"\n"
                              "class Gem : public Object {\n    Stacking* stack;\n};\n"},
        {"game/mining/MiningFwd.h", "class Gem;\n"},
        {"game/economy/Stacking.h", "#include \"game/economy/rules/Shelf.h\"\n"
                                    "#include \"game/mining/MiningFwd.h\"\nclass Stacking {};\n"},
        {"game/economy/rules/Shelf.h", "struct Shelf {};\n"}, // a subfolder is part of its folder
        {"game/economy/EconomyFwd.h", "class Stacking;\n"},
        {"game/economy/Stacking.cpp", "#include \"game/economy/Stacking.h\"\n#include \"game/mining/Gem.h\"\n"},
    };
    struct Case {
        const char* what;
        std::vector<SourceFile> changed; // added to the tree, or replacing the file of that path
        std::string expected;            // a problem must contain it; empty: no problem at all
        std::string table = TABLE_TEXT;
    };
    const std::vector<Case> cases = {
        {"the tree as it is", {}, ""},
        {"an include the table has no edge for",
         {{"engine/core/Log.cpp", "#include \"engine/ui/Button.h\"\n"}},
         "engine/core/Log.cpp:1 includes engine/ui/Button.h: engine/core may not use engine/ui"},
        {"a header through a private edge",
         {{"engine/ui/Button.h", "#include \"engine/core/Object.h\"\n#include \"engine/render/Mesh.h\"\n"}},
         "engine/ui/Button.h:2 includes engine/render/Mesh.h in a header"},
        {"a public edge only .cpp files use",
         {{"engine/render/Mesh.h", "#pragma once\n"},
          {"engine/render/Mesh.cpp", "#include \"engine/core/Object.h\"\n"}},
         "engine/render lists engine/core as public, but only its .cpp files include it"},
        {"a private edge nothing uses",
         {{"engine/ui/Button.cpp", "#include \"engine/ui/Button.h\"\n"}},
         "engine/ui lists engine/render as private, but no file of engine/ui includes it"},
        {"a cycle of public edges",
         {{"engine/core/Object.h", "#include \"engine/render/Mesh.h\"\nclass Object {};\n"}},
         "the public edges form a cycle, engine/core -> engine/render -> engine/core",
         "engine/core\n  public engine/render\n" + TABLE_TEXT.substr(TABLE_TEXT.find("engine/render"))},
        {"a folder in no area",
         {{"engine/audio/Sound.cpp", "\n"}},
         "engine/audio/Sound.cpp: its folder is in no area"},
        {"a sibling's definition in a header",
         {{"game/economy/Stacking.h", "#include \"game/mining/Gem.h\"\nclass Stacking {};\n"}},
         "game/economy/Stacking.h:1 includes game/mining/Gem.h: a header of game/economy names the classes of "
         "game/mining only through"},
        {"a sibling's class declared by hand",
         {{"game/economy/Stacking.h", "#include \"game/mining/MiningFwd.h\"\n\nclass Gem;\nclass Stacking {};\n"}},
         "game/economy/Stacking.h:3 declares class Gem of game/mining itself: include game/mining/MiningFwd.h "
         "instead"},
        {"a forward declaration of a class nobody defines",
         {{"game/mining/MiningFwd.h", "class Gem;\nclass Pickaxe;\n"}},
         "game/mining/MiningFwd.h:2 declares class Pickaxe, which no header of game/mining defines"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.table);
        const Layers layers = ReadLayers(in);
        ASSERT_TRUE(layers.errors.empty()) << c.what << ": " << layers.errors.front();
        std::vector<SourceFile> files = base;
        for (const SourceFile& file : c.changed) {
            auto same = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.path == file.path; });
            if (same != files.end())
                *same = file;
            else
                files.push_back(file);
        }
        const std::vector<std::string> problems = CheckLayers(layers, files);
        std::string all;
        for (const std::string& p : problems)
            all += "\n  " + p;
        if (c.expected.empty())
            EXPECT_TRUE(problems.empty()) << c.what << ":" << all;
        else
            EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                    [&](const std::string& p) { return p.find(c.expected) != std::string::npos; }))
                << c.what << ": no problem says \"" << c.expected << "\"; found:" << all;
    }
}

// A table that does not read is an error that names the line, not a table
// with fewer edges.
TEST(IncludeEdges, AMisreadTableNamesItsLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"engine/core\npublic engine/core\n", "cmake/layers.txt:2: cannot read \"public engine/core\""},
        {"engine/core\n  uses engine/core\n", "cmake/layers.txt:2: cannot read"},
        {"  public engine/core\n", "cmake/layers.txt:1: cannot read"},
        {"engine/core\nengine/ui\n  private engine/render\n", "engine/ui uses engine/render, which is no area"},
        {"engine/core\nengine/core\n", "cmake/layers.txt:2: the area engine/core is listed twice"},
    };
    for (const auto& [text, expected] : cases) {
        std::istringstream in(text);
        const Layers layers = ReadLayers(in);
        EXPECT_TRUE(std::any_of(layers.errors.begin(), layers.errors.end(),
                                [&](const std::string& e) { return e.find(expected) != std::string::npos; }))
            << text << "-> no error says \"" << expected << "\"";
    }
}

} // namespace
