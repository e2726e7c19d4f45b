#pragma once
// The game's command line.

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    std::optional<long> frames;  // run this many frames, then exit 0
    std::string dataDir;         // where progress is kept; empty: the user's data folder
    std::string assetsDir;       // content folder; empty: the built-in one
    bool help = false;
};

struct ParseResult {
    CommandLine options;
    std::string error; // empty when the arguments are fine
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText(const std::string& program);
