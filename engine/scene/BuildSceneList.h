#pragma once
// The scenes the build knows, by name, each with its file and build index.
// Read from scenes/build.json in the content folder:
//
//   { "scenes": [ { "name": "Boot", "path": "scenes/Boot.json" }, ... ] }

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct BuildSceneEntry {
    std::string name;
    std::string path; // inside the content folder
};

class BuildSceneList {
public:
    static constexpr const char* DEFAULT_FILE = "scenes/build.json";

    // The list in use: read from DEFAULT_FILE on first use (an unreadable
    // file is logged once and gives an empty list), or the one set here.
    static const BuildSceneList& Current();
    static void SetCurrent(BuildSceneList list);
    // Forgets the list in use; the next Current() reads the file again.
    static void Reset();

    // Reads a list file; on failure `error` names the file, the place and what is wrong.
    static bool Load(std::string_view relativePath, BuildSceneList& out, std::string& error);

    // Appends a scene; false if the name is already taken or the path leaves the content folder.
    bool Add(std::string name, std::string path, std::string* error = nullptr);
    // Build index of `name`, or -1.
    int IndexOf(std::string_view name) const;
    const BuildSceneEntry* Find(std::string_view name) const;
    const std::vector<BuildSceneEntry>& Scenes() const { return scenes; }

private:
    std::vector<BuildSceneEntry> scenes;
    std::map<std::string, int, std::less<>> indexByName;
};

} // namespace engine
