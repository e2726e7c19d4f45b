#include "engine/core/JsonText.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error)
{
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a person can find.
        const size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // The library's text starts with its own id and position; keep the explanation.
        if (const size_t p = what.find("parse error"); p != std::string::npos)
            if (const size_t colon = what.find(": ", p); colon != std::string::npos)
                what = what.substr(colon + 2);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" + what + ")";
        return false;
    }
}

const char* JsonKind(const nlohmann::json& v)
{
    using nlohmann::json;
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
    }
}

std::string DumpJson(const nlohmann::json& value) { return value.dump(2); }

} // namespace engine
