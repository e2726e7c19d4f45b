#pragma once
// Reading JSON files with errors that say where: "line 3, column 14: ...".

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& out);
// On failure `error` names the line and column and what the parser expected.
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error);
// How an error names what it found: "a number", "an array", "null", ...
const char* JsonKind(const nlohmann::json& value);
// Two-space indentation, one member or element a line.
std::string DumpJson(const nlohmann::json& value);

} // namespace engine
