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

namespace {

// Builds the document as the library's own reader does, but keeps the first
// error with its byte offset instead of throwing it: a syntax error, bad
// UTF-8 and a number beyond a double's range all come back the same way.
class LocatingReader {
public:
    using json = nlohmann::json;
    explicit LocatingReader(json& out) : dom(out, false) {}

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom.number_float(v, s); }
    bool string(json::string_t& v) { return dom.string(v); }
    bool binary(json::binary_t& v) { return dom.binary(v); }
    bool start_object(std::size_t n) { return dom.start_object(n); }
    bool key(json::string_t& v) { return dom.key(v); }
    bool end_object() { return dom.end_object(); }
    bool start_array(std::size_t n) { return dom.start_array(n); }
    bool end_array() { return dom.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e)
    {
        failed = true;
        byte = position;
        // A syntax error is placed at the character that broke it; a number
        // out of range at the start of the number.
        if constexpr (!std::is_same_v<Exception, nlohmann::json::parse_error>)
            if (token.size() <= position)
                byte = position - token.size() + 1;
        what = e.what();
        return false;
    }

    bool failed = false;
    std::size_t byte = 0;
    std::string what;

private:
    nlohmann::detail::json_sax_dom_parser<json> dom;
};

std::string Located(const std::string& text, std::size_t byte, std::string what)
{
    // Turn the byte offset into a line and column a person can find.
    const size_t at = std::min<size_t>(byte > 0 ? byte - 1 : 0, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // The library's text starts with its own id ("[json.exception.parse_error.101]")
    // and, for syntax errors, its own position; keep the explanation.
    if (const size_t p = what.find("parse error"); p != std::string::npos) {
        if (const size_t colon = what.find(": ", p); colon != std::string::npos)
            what = what.substr(colon + 2);
    } else if (what.rfind("[json.exception.", 0) == 0) {
        if (const size_t close = what.find("] "); close != std::string::npos)
            what = what.substr(close + 2);
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" + what + ")";
}

} // namespace

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error)
{
    nlohmann::json parsed;
    LocatingReader reader(parsed);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &reader);
    } catch (const std::exception& e) {
        // Nothing above throws on bad input; whatever else the library may
        // raise still becomes an error about this text, not the end of the game.
        reader.failed = true;
        reader.what = e.what();
    }
    if (!ok || reader.failed) {
        error = Located(text, reader.byte, reader.failed ? reader.what : "the text ends too early");
        return false;
    }
    out = std::move(parsed);
    return true;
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

std::string DumpJson(const nlohmann::json& value)
{
    // Text that is not UTF-8 is written as U+FFFD rather than failing the write.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace engine
