// Code in the docs and in header comments is quoted from sources built here:
// a quoted block names its source and region, and must read exactly as that
// region does, so an example can neither stop compiling nor drift from the
// code it was copied from.
//
// In a Markdown page, right above the fenced block:
//   <!-- example: tests/docs/ReflectionExample.cpp reflection -->
// In a header comment, above the indented block:
//   // Example (tests/docs/ReflectionExample.cpp reflection):
// In the source, around the region:
//   // [reflection]  ...  // [/reflection]

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path ROOT = MINER_SOURCE_DIR;

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lines with their common indentation taken off and blank lines at either end dropped.
std::vector<std::string> Dedent(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
        lines.pop_back();
    while (!lines.empty() && lines.front().find_first_not_of(' ') == std::string::npos)
        lines.erase(lines.begin());
    size_t indent = std::string::npos;
    for (const std::string& l : lines)
        if (size_t first = l.find_first_not_of(' '); first != std::string::npos)
            indent = std::min(indent, first);
    for (std::string& l : lines)
        l = l.size() > indent ? l.substr(indent) : std::string{};
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// The lines between `// [name]` and `// [/name]`; `found` false when either is missing.
std::vector<std::string> Region(const fs::path& source, const std::string& name, bool& found)
{
    const std::vector<std::string> lines = ReadLines(source);
    const auto open = std::find(lines.begin(), lines.end(), "// [" + name + "]");
    const auto close = std::find(lines.begin(), lines.end(), "// [/" + name + "]");
    found = open != lines.end() && close != lines.end() && open < close;
    return found ? Dedent({open + 1, close}) : std::vector<std::string>{};
}

struct Quote {
    std::string where; // file:line of the marker
    fs::path source;
    std::string region;
    std::vector<std::string> text;
};

std::vector<Quote> QuotesInPage(const fs::path& page)
{
    static const std::regex marker(R"(^<!-- example: (\S+) (\S+) -->$)");
    const std::vector<std::string> lines = ReadLines(page);
    std::vector<Quote> quotes;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, marker))
            continue;
        Quote q{page.string() + ":" + std::to_string(i + 1), ROOT / m[1].str(), m[2].str(), {}};
        size_t j = i + 1;
        if (j < lines.size() && lines[j].rfind("```", 0) == 0)
            for (++j; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j)
                q.text.push_back(lines[j]);
        q.text = Dedent(q.text);
        quotes.push_back(q);
    }
    return quotes;
}

std::vector<Quote> QuotesInHeader(const fs::path& header)
{
    static const std::regex marker(R"(^// Example \((\S+) (\S+)\):$)");
    const std::vector<std::string> lines = ReadLines(header);
    std::vector<Quote> quotes;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, marker))
            continue;
        Quote q{header.string() + ":" + std::to_string(i + 1), ROOT / m[1].str(), m[2].str(), {}};
        // The block: comment lines indented past the comment's text, with
        // bare `//` lines inside it.
        for (size_t j = i + 1; j < lines.size() && lines[j].rfind("//", 0) == 0; ++j) {
            const std::string body = lines[j].substr(2);
            if (body.empty()) {
                q.text.push_back("");
                continue;
            }
            if (body.rfind("   ", 0) != 0)
                break;
            q.text.push_back(body);
        }
        q.text = Dedent(q.text);
        quotes.push_back(q);
    }
    return quotes;
}

std::vector<Quote> AllQuotes()
{
    std::vector<Quote> quotes;
    for (const auto& entry : fs::recursive_directory_iterator(ROOT / "docs"))
        if (entry.path().extension() == ".md")
            for (Quote& q : QuotesInPage(entry.path()))
                quotes.push_back(q);
    for (const char* layer : {"engine", "game"})
        for (const auto& entry : fs::recursive_directory_iterator(ROOT / layer))
            if (entry.path().extension() == ".h")
                for (Quote& q : QuotesInHeader(entry.path()))
                    quotes.push_back(q);
    return quotes;
}

TEST(DocExamples, QuotedBlocksReadAsTheirBuiltRegions)
{
    const std::vector<Quote> quotes = AllQuotes();
    ASSERT_FALSE(quotes.empty()) << "no quoted example found under " << ROOT;
    for (const Quote& q : quotes) {
        bool found = false;
        const std::vector<std::string> region = Region(q.source, q.region, found);
        ASSERT_TRUE(found) << q.where << ": " << q.source << " has no region [" << q.region << "]";
        EXPECT_EQ(Join(q.text), Join(region)) << q.where << " quotes " << q.source << " [" << q.region
                                              << "]; copy the region back into the page or header";
    }
}

// Every C++ block in the docs is a quote: a block written in the page alone
// is built by nothing.
TEST(DocExamples, EveryCppBlockInTheDocsIsQuoted)
{
    for (const auto& entry : fs::recursive_directory_iterator(ROOT / "docs")) {
        if (entry.path().extension() != ".md")
            continue;
        const std::vector<std::string> lines = ReadLines(entry.path());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != "```cpp")
                continue;
            EXPECT_TRUE(i > 0 && lines[i - 1].rfind("<!-- example: ", 0) == 0)
                << entry.path().string() << ":" << i + 1 << ": a C++ block without an example marker";
        }
    }
}

// The roads name each step as `folder/File.cpp::Class::Function`, under
// game/: the file must exist and define that function, so a rename or a move
// shows here instead of leaving the page pointing at nothing.
TEST(DocExamples, TheGameplayRoadsNameFunctionsThatExist)
{
    static const std::regex step(R"(`([\w/]+\.(?:cpp|h))::(\w+)::(\w+)(?:<\w+>)?`)");
    std::ifstream in(ROOT / "docs" / "gameplay-roads.md");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    int steps = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), step), end; it != end; ++it, ++steps) {
        const fs::path file = ROOT / "game" / (*it)[1].str();
        ASSERT_TRUE(fs::exists(file)) << (*it)[0] << ": no file " << file;
        std::ifstream source(file);
        std::stringstream code;
        code << source.rdbuf();
        const std::string owner = (*it)[2].str(), function = (*it)[3].str();
        const std::string& c = code.str();
        // Defined as Owner::Function, or inside a class or namespace block of that name.
        const bool defined = c.find(owner + "::" + function) != std::string::npos ||
                             ((c.find("namespace " + owner + " {") != std::string::npos ||
                               c.find("class " + owner) != std::string::npos) &&
                              c.find(" " + function + "(") != std::string::npos);
        EXPECT_TRUE(defined) << (*it)[0] << ": " << file << " has no " << owner << "::" << function;
    }
    EXPECT_GT(steps, 0) << "no step found in the roads";
}

} // namespace
