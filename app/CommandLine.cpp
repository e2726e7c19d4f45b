/*
 * Turns the argument list into a CommandLine, then checks the files and folders it names.
 * ParseCommandLine builds an Options around the result: CLI11 writes flags, folders and file names
 * straight into it, while numbers, the size and the screenshots wait as text until Finish checks
 * and converts them. Nothing on disk is looked at until CheckPaths, which needs the parsed options
 * and may make the data folder. UsageText builds the same Options just for its help text, and
 * FrameLimit reduces the two ways of bounding a run to one frame count.
 */
#include "CommandLine.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include <CLI/CLI.hpp>

#include "engine/core/Paths.h"

namespace {

constexpr double FRAMES_PER_SECOND = 60.0;
constexpr int MAX_SIZE = 8192;
constexpr int MAX_MSAA = 16;
// The longest run a time may name (about 116 days), so frame numbers stay exact.
constexpr double MAX_SECONDS = 1e7;

// Succeeds only when the number takes up the whole text, so "12x", "1.5" and " 12" fail, as does a
// value too large for a long. After a failure out may still hold the digits read so far, so
// callers must go by the result.
bool ParseWhole(const std::string& text, long& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end;
}

// The same whole-text rule as ParseWhole, for decimals. The isfinite test is needed because
// from_chars also reads "inf" and "nan".
bool ParseSeconds(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end && std::isfinite(out) && out >= 0 && out <= MAX_SECONDS;
}

// The options and their help texts; parsing and the usage text share it.
struct Options {
    CLI::App app{"A mining game: run along the track, mine crystals, sell them and upgrade the pickaxe."};
    // Kept as typed until Finish converts them, so an error can quote the text. An empty string
    // here means there is nothing to convert.
    std::string frames, seconds, seed, size, msaa;
    std::vector<std::string> screenshots;

    // CLI11 keeps references to the fields of o and to the strings above, and writes to them
    // during parse. Both objects must therefore stay in place until parsing is done.
    explicit Options(CommandLine& o, const std::string& program)
    {
        app.name(program);
        app.set_help_flag("-h,--help", "show this text and exit");
        app.add_flag("--headless", o.headless, "no window and no sound device; the clock steps 1/60 s a frame");
        app.add_option("--frames", frames, "run N frames, then exit")->type_name("N");
        app.add_option("--seconds", seconds, "run S seconds of game time (60 frames a second), then exit")
            ->type_name("S");
        app.add_option("--data-dir", o.dataDir, "keep progress in DIR instead of the user's data folder")
            ->type_name("DIR");
        app.add_option("--assets", o.assetsDir, "read content from DIR instead of the built-in assets folder")
            ->type_name("DIR");
        app.add_option("--seed", seed, "seed of the random numbers (crystal layouts, effects)")->type_name("N");
        app.add_option("--input", o.inputFile, "play the timed presses and releases of FILE (docs/input-script.md)")
            ->type_name("FILE");
        app.add_flag("--autoplay", o.autoplay, "a bot plays: mine until full, sell, collect, buy what it can");
        // An option bound to a vector would take every value that follows it. Without extra
        // arguments each --screenshot takes one, and repeating the option adds the next.
        app.add_option("--screenshot", screenshots, "save a PNG of the frame at T seconds (any number of times)")
            ->type_name("T:FILE")
            ->allow_extra_args(false);
        app.add_option("--dump-state", o.dumpStateFile, "write the game's state at exit to FILE as JSON "
                                                         "(docs/state-dump.md)")
            ->type_name("FILE");
        app.add_option("--size", size, "window or picture size in pixels (default 720x1280)")->type_name("WxH");
        app.add_option("--msaa", msaa, "MSAA samples, 0 for none (default 4, none on a software renderer)")
            ->type_name("N");
        app.footer("Exit status: 0 when the run ends well; 1 when a picture or the dump is not written, or\n"
                   "when a run without a window logged an error (content that does not load); 2 for a bad\n"
                   "option or path.");
    }
};

// Each check returns an error naming the option, or an empty string.
std::string Finish(Options& parsed, CommandLine& o)
{
    // The checks run in order and the first failure returns, so one error is reported at a time
    // and later fields keep their defaults.
    if (!parsed.frames.empty()) {
        long n = 0;
        if (!ParseWhole(parsed.frames, n) || n < 0)
            return "--frames: expected a whole number of frames (0 or more), not \"" + parsed.frames + "\"";
        o.frames = n;
    }
    if (!parsed.seconds.empty()) {
        double s = 0;
        if (!ParseSeconds(parsed.seconds, s))
            return "--seconds: expected a number of seconds from 0 to 1e7, not \"" + parsed.seconds + "\"";
        o.seconds = s;
    }
    // Tests whether both were given, not their values, so "--frames 0 --seconds 0" is refused too.
    if (o.frames && o.seconds)
        return "--seconds: give either --frames or --seconds, not both";
    if (!parsed.seed.empty()) {
        // Read as uint64_t and not through ParseWhole, since a long cannot hold the upper half of
        // the seed's range. A minus sign is refused because the type is unsigned.
        uint64_t n = 0;
        const char* end = parsed.seed.data() + parsed.seed.size();
        auto [p, ec] = std::from_chars(parsed.seed.data(), end, n);
        if (parsed.seed.empty() || ec != std::errc() || p != end)
            return "--seed: expected a whole number from 0 to 18446744073709551615, not \"" + parsed.seed + "\"";
        o.seed = n;
    }
    for (const std::string& shot : parsed.screenshots) {
        // The first colon splits the text, so later ones belong to the file name: "2:a:b.png" is
        // second 2 and the file "a:b.png".
        const size_t colon = shot.find(':');
        ScreenshotRequest r;
        if (colon == std::string::npos || !ParseSeconds(shot.substr(0, colon), r.seconds))
            return "--screenshot: expected T:FILE with T in seconds from 0 to 1e7, not \"" + shot + "\"";
        r.file = shot.substr(colon + 1);
        if (r.file.empty())
            return "--screenshot: \"" + shot + "\" names no file";
        o.screenshots.push_back(std::move(r));
    }
    if (!parsed.size.empty()) {
        // "720x1280" splits at index 3 into 720 and 1280. A second x, as in "720x1280x2", stays in
        // the height text and fails there as no whole number.
        const size_t x = parsed.size.find('x');
        long w = 0, h = 0;
        if (x == std::string::npos || !ParseWhole(parsed.size.substr(0, x), w) ||
            !ParseWhole(parsed.size.substr(x + 1), h) || w < 1 || h < 1 || w > MAX_SIZE || h > MAX_SIZE)
            return "--size: expected WxH in pixels, each from 1 to " + std::to_string(MAX_SIZE) + ", not \"" +
                   parsed.size + "\"";
        o.width = static_cast<int>(w);
        o.height = static_cast<int>(h);
    }
    if (!parsed.msaa.empty()) {
        long n = 0;
        if (!ParseWhole(parsed.msaa, n) || n < 0 || n > MAX_MSAA)
            return "--msaa: expected a number of samples from 0 to " + std::to_string(MAX_MSAA) + ", not \"" +
                   parsed.msaa + "\"";
        o.msaa = static_cast<int>(n);
    }
    // An option left out and one given an empty value both leave the string empty; the count tells
    // them apart. Without it, an empty folder would quietly mean the default one.
    if (parsed.app.count("--data-dir") && o.dataDir.empty())
        return "--data-dir: expected a folder, not an empty text";
    if (parsed.app.count("--assets") && o.assetsDir.empty())
        return "--assets: expected a folder, not an empty text";
    if (parsed.app.count("--input") && o.inputFile.empty())
        return "--input: expected a file, not an empty text";
    if (parsed.app.count("--dump-state") && o.dumpStateFile.empty())
        return "--dump-state: expected a file, not an empty text";
    if (o.autoplay && !o.inputFile.empty())
        return "--autoplay and --input both drive the game; give one of them";
    return {};
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args)
{
    ParseResult r;
    // Bound to the options inside the result, so parsing fills in what is returned.
    Options parsed(r.options, "miner");
    // CLI11 reads the arguments back to front.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CLI11 derives CallForHelp from ParseError, so its handler has to come first; the other way
    // round, --help would end up as an error.
    try {
        parsed.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        r.options.help = true;
        return r;
    } catch (const CLI::ParseError& e) {
        r.error = e.what();
        return r;
    }
    // On an error the options may be half converted, so a caller has to look at the error before
    // using them.
    r.error = Finish(parsed, r.options);
    return r;
}

namespace {

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "\"" + p.string() + "\""; }

// The folder a file named on the command line is written into must be
// there, and must not be the data folder, whose files are the player's
// progress (a dump written over the store would lose it).
std::string CheckOutputFolder(const char* option, const std::string& file, const fs::path& dataDir)
{
    // Empty for a bare name such as "shot.png", which means the current folder. The checks below
    // treat that case on its own.
    const fs::path folder = fs::path(file).parent_path();
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return std::string(option) + ": " + Quote(file) + " is a folder, not a file";
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return std::string(option) + ": the folder of " + Quote(file) + " does not exist";
    // Compares the folders themselves, not their spelling, so a relative path or a symbolic link
    // to the data folder is caught. If the data folder does not exist yet, the result is false and
    // the file is accepted.
    if (fs::equivalent(folder.empty() ? fs::path(".") : folder, dataDir, ec))
        return std::string(option) + ": " + Quote(file) + " is in the data folder, where the game keeps progress";
    return {};
}

} // namespace

std::string CheckPaths(const CommandLine& options)
{
    std::error_code ec;
    if (!options.assetsDir.empty()) {
        const fs::path folder = options.assetsDir;
        // The system's reason is added only if the query set one: a missing path has one, a plain
        // file does not.
        if (!fs::is_directory(folder, ec))
            return "--assets: " + Quote(folder) + " is not a folder" + (ec ? " (" + ec.message() + ")" : "");
        if (!fs::is_regular_file(folder / "scenes" / "build.json", ec))
            return "--assets: " + Quote(folder) + " is not a content folder: it has no scenes/build.json";
    }
    // Without --data-dir the user's own data folder is the one guarded against output files.
    const fs::path dataDir = options.dataDir.empty() ? engine::Paths::DataDir() : fs::path(options.dataDir);
    for (const ScreenshotRequest& shot : options.screenshots)
        if (std::string error = CheckOutputFolder("--screenshot", shot.file, dataDir); !error.empty())
            return error;
    if (!options.dumpStateFile.empty())
        if (std::string error = CheckOutputFolder("--dump-state", options.dumpStateFile, dataDir); !error.empty())
            return error;
    // Last, as it makes the data folder when it is not there yet.
    if (!options.dataDir.empty()) {
        const fs::path folder = options.dataDir;
        // A missing path is no error for exists, which clears ec then. An error that remains means
        // the path could not be examined.
        const bool there = fs::exists(folder, ec);
        if (ec)
            return "--data-dir: " + Quote(folder) + " cannot be used: " + ec.message();
        if (there && !fs::is_directory(folder, ec))
            return "--data-dir: " + Quote(folder) + " is not a folder";
        // The comma drops the returned bool and tests ec, because false only says that no new
        // folder was made, not that the call failed.
        if (!there && (fs::create_directories(folder, ec), ec))
            return "--data-dir: " + Quote(folder) + " cannot be made: " + ec.message();
        // Making files in a folder takes both write and search permission.
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return "--data-dir: " + Quote(folder) + " is not writable";
    }
    return {};
}

std::string UsageText(const std::string& program)
{
    // Options needs a CommandLine to bind to. Nothing is parsed here, so this one is just thrown
    // away.
    CommandLine scratch;
    Options parsed(scratch, program);
    return parsed.app.help();
}

// Empty when neither option was given, which means the run has no bound.
std::optional<long> FrameLimit(const CommandLine& options)
{
    if (options.frames)
        return options.frames;
    // 1.51 s is 90.6 frames and gives 91. Taking off 1e-9 first keeps a product that rounding left
    // a hair above a whole number from costing one more frame; 0 s still gives 0.
    if (options.seconds)
        return static_cast<long>(std::ceil(*options.seconds * FRAMES_PER_SECOND - 1e-9));
    return std::nullopt;
}
