// Which folder may include which. Each folder below engine/ and game/ is an
// area; an include from one area into another must be an edge of the table
// below, so a new dependency between areas is a decision made here, in
// review, and not a line slipped into a source file. game/mining and
// game/economy are one gameplay layer and may include each other.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path ROOT = MINER_SOURCE_DIR;

// area -> the areas it may include. "engine" and "game" are the files right
// in those folders (the module tables), which list every class.
const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"engine", {"engine/anim", "engine/audio", "engine/camera", "engine/core", "engine/physics", "engine/render",
                "engine/scene", "engine/ui"}},
    {"engine/core", {}},
    {"engine/anim", {"engine/core"}},
    {"engine/audio", {"engine/core"}},
    {"engine/camera", {"engine/anim", "engine/core"}},
    {"engine/haptics", {"engine/core"}},
    {"engine/input", {"engine/core"}},
    {"engine/persist", {"engine/core", "engine/platform"}}, // the persistent data folder
    {"engine/physics", {"engine/core"}},
    {"engine/platform", {"engine/camera", "engine/core", "engine/input"}},
    {"engine/render",
     {"engine/anim", "engine/camera", "engine/core", "engine/platform", "engine/scene", "engine/tween"}},
    {"engine/scene", {"engine/core"}},
    {"engine/tween", {"engine/core"}},
    {"engine/ui",
     {"engine/camera", "engine/core", "engine/input", "engine/platform", "engine/render", "engine/scene",
      "engine/tween"}},
    {"game",
     {"engine/core", "game/audio", "game/core", "game/debug", "game/gameplay", "game/flow", "game/persistence",
      "game/rendering", "game/scenes", "game/tutorial", "game/ui", "game/util"}},
    {"game/audio", {"engine/anim", "engine/audio", "engine/core", "engine/haptics", "game/core", "game/util"}},
    {"game/core", {"engine/core", "engine/persist", "engine/scene", "game/flow", "game/util"}},
    {"game/debug",
     {"engine/core", "engine/persist", "engine/platform", "engine/ui", "game/core", "game/flow", "game/persistence"}},
    {"game/gameplay",
     {"engine/anim", "engine/camera", "engine/core", "engine/input", "engine/persist", "engine/physics",
      "engine/render", "engine/scene", "engine/tween", "engine/ui", "game/audio", "game/core", "game/persistence",
      "game/rendering", "game/ui"}},
    {"game/flow", {"engine/core", "engine/tween", "game/core", "game/persistence", "game/scenes"}},
    {"game/persistence", {"engine/anim", "engine/core", "engine/persist", "game/core", "game/util"}},
    {"game/rendering", {"engine/core", "engine/render"}},
    {"game/scenes", {"engine/core", "engine/scene", "game/core", "game/util"}},
    {"game/tutorial",
     {"engine/core", "engine/render", "engine/scene", "engine/tween", "engine/ui", "game/core", "game/gameplay",
      "game/rendering"}},
    {"game/ui",
     {"engine/camera", "engine/core", "engine/tween", "engine/ui", "game/audio", "game/core", "game/gameplay",
      "game/flow", "game/persistence", "game/scenes", "game/util"}},
    {"game/util", {"engine/camera", "engine/core", "engine/scene", "engine/ui"}},
};

// engine/ui/Button.h -> engine/ui; game/Main.cpp -> game; mining and economy -> game/gameplay.
std::string AreaOf(const std::string& path)
{
    const size_t first = path.find('/');
    const size_t second = path.find('/', first + 1);
    std::string area = second == std::string::npos ? path.substr(0, first) : path.substr(0, second);
    if (area == "game/mining" || area == "game/economy")
        area = "game/gameplay";
    return area;
}

TEST(IncludeEdges, EveryIncludeBetweenAreasIsAnAllowedEdge)
{
    static const std::regex include(R"re(^\s*#\s*include\s+"((?:engine|game)/[^"]+)")re");
    int checked = 0;
    for (const char* layer : {"engine", "game"}) {
        for (const auto& entry : fs::recursive_directory_iterator(ROOT / layer)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            const std::string file = fs::relative(entry.path(), ROOT).generic_string();
            const std::string from = AreaOf(file);
            const auto allowed = ALLOWED.find(from);
            ASSERT_NE(allowed, ALLOWED.end()) << file << ": the area " << from << " is not in the table";
            std::ifstream in(entry.path());
            int lineNumber = 0;
            for (std::string line; std::getline(in, line);) {
                ++lineNumber;
                std::smatch m;
                if (!std::regex_search(line, m, include))
                    continue;
                const std::string to = AreaOf(m[1].str());
                ++checked;
                if (to == from)
                    continue;
                EXPECT_TRUE(allowed->second.count(to))
                    << file << ":" << lineNumber << " includes " << m[1] << ": " << from << " may not use " << to
                    << " (add the edge to the table only if the layering is meant to change)";
            }
        }
    }
    EXPECT_GT(checked, 0) << "no include found under " << ROOT;
}

// An edge the table allows but no file uses is a door left open.
TEST(IncludeEdges, TheTableListsNoEdgeThatNothingUses)
{
    static const std::regex include(R"re(^\s*#\s*include\s+"((?:engine|game)/[^"]+)")re");
    std::map<std::string, std::set<std::string>> used;
    for (const char* layer : {"engine", "game"})
        for (const auto& entry : fs::recursive_directory_iterator(ROOT / layer)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            const std::string from = AreaOf(fs::relative(entry.path(), ROOT).generic_string());
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (std::regex_search(line, m, include))
                    used[from].insert(AreaOf(m[1].str()));
            }
        }
    for (const auto& [from, targets] : ALLOWED)
        for (const std::string& to : targets)
            EXPECT_TRUE(used[from].count(to)) << from << " -> " << to << " is allowed but unused; remove it";
}

} // namespace
