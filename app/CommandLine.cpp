#include "CommandLine.h"

#include <charconv>

namespace {
bool ParseCount(const std::string& text, long& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= 0;
}
} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args)
{
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                r.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            r.options.help = true;
        } else if (a == "--headless") {
            r.options.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v)
                return r;
            long n = 0;
            if (!ParseCount(*v, n)) {
                r.error = "--frames needs a whole number of frames, not \"" + *v + "\"";
                return r;
            }
            r.options.frames = n;
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v)
                return r;
            if (v->empty()) {
                r.error = "--data-dir needs a folder";
                return r;
            }
            r.options.dataDir = *v;
        } else if (a == "--assets") {
            const std::string* v = value("--assets");
            if (!v)
                return r;
            r.options.assetsDir = *v;
        } else {
            r.error = "unknown argument \"" + a + "\"";
            return r;
        }
    }
    return r;
}

std::string UsageText(const std::string& program)
{
    return "Usage: " + program +
           " [options]\n"
           "  --headless         run without a window, sound device or real clock (1/60 s a frame)\n"
           "  --frames N         run N frames, then exit\n"
           "  --data-dir PATH    keep progress in PATH instead of the user's data folder\n"
           "  --assets PATH      read content from PATH instead of the built-in assets folder\n"
           "  --help             show this text\n";
}
