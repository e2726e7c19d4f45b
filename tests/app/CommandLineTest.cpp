/*
 * Checks the program's command line from raw arguments to usable options: what is accepted or
 * refused and with which message, which values and defaults come out, how a run length becomes a
 * frame count, and whether the named paths can be used. ParseCommandLine returns an error string,
 * empty on success, together with the options, and those options are what FrameLimit and
 * CheckPaths work on. Expected messages are matched by a part of their text, so the wording around
 * that part can change without breaking a case. The path cases run against a real folder tree
 * built under the temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommandLine.h"

struct ArgsCase {
    // The arguments start with the first option; the program's own name is not among them.
    std::vector<std::string> args;
    const char* error; // empty: accepted; otherwise a part of the message
};

class CommandLineArgs : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineArgs, AcceptOrExplain)
{
    const auto& [args, error] = GetParam();
    const ParseResult r = ParseCommandLine(args);
    // An empty expectation needs its own branch: find("") succeeds in any string, so the search
    // below would pass whatever the message was.
    if (*error == '\0')
        EXPECT_TRUE(r.error.empty()) << r.error;
    else
        EXPECT_NE(r.error.find(error), std::string::npos) << "message: " << r.error;
}

// Many rows sit on either side of a limit. The seed 18446744073709551615 is the largest 64-bit
// value and passes, one more is refused; 0 and 16 samples pass, -1 and 17 do not. "12abc" and "4x"
// show that a number followed by other text is refused as a whole. Two pairs exclude each other:
// --frames with --seconds, and --autoplay with --input. The accepted "1.5:b c.png" shows that a
// file name may hold a space.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineArgs,
    testing::Values(
        ArgsCase{{}, ""}, ArgsCase{{"--headless", "--frames", "10"}, ""}, ArgsCase{{"--data-dir", "/tmp/x"}, ""},
        ArgsCase{{"--seconds", "2.5"}, ""}, ArgsCase{{"--seed", "18446744073709551615"}, ""},
        ArgsCase{{"--screenshot", "0:a.png", "--screenshot", "1.5:b c.png"}, ""},
        ArgsCase{{"--size", "1080x1920"}, ""}, ArgsCase{{"--autoplay", "--dump-state", "s.json"}, ""},
        ArgsCase{{"--input", "play.txt"}, ""}, ArgsCase{{"--msaa", "0"}, ""}, ArgsCase{{"--msaa", "16"}, ""},
        // Every refusal names its option.
        ArgsCase{{"--frames"}, "--frames"}, ArgsCase{{"--frames", "-3"}, "--frames: expected a whole number"},
        ArgsCase{{"--frames", "12abc"}, "--frames: expected a whole number"},
        ArgsCase{{"--frames", "10", "--seconds", "1"}, "--seconds"},
        ArgsCase{{"--seconds", "soon"}, "--seconds: expected a number of seconds"},
        ArgsCase{{"--seconds", "-1"}, "--seconds: expected"}, ArgsCase{{"--seconds", "nan"}, "--seconds: expected"},
        ArgsCase{{"--seed", "-1"}, "--seed: expected a whole number"},
        ArgsCase{{"--seed", "18446744073709551616"}, "--seed: expected"},
        ArgsCase{{"--screenshot", "a.png"}, "--screenshot: expected T:FILE"},
        ArgsCase{{"--screenshot", "x:a.png"}, "--screenshot: expected T:FILE"},
        ArgsCase{{"--screenshot", "2:"}, "--screenshot: \"2:\" names no file"},
        ArgsCase{{"--screenshot", "1e300:a.png"}, "--screenshot: expected T:FILE"},
        ArgsCase{{"--size", "720"}, "--size: expected WxH"}, ArgsCase{{"--size", "0x100"}, "--size: expected WxH"},
        ArgsCase{{"--size", "100x99999"}, "--size: expected WxH"},
        ArgsCase{{"--msaa", "17"}, "--msaa: expected a number of samples"},
        ArgsCase{{"--msaa", "-1"}, "--msaa: expected"}, ArgsCase{{"--msaa", "4x"}, "--msaa: expected"},
        ArgsCase{{"--data-dir", ""}, "--data-dir: expected a folder"},
        ArgsCase{{"--assets", ""}, "--assets: expected a folder"},
        ArgsCase{{"--dump-state", ""}, "--dump-state: expected a file"},
        ArgsCase{{"--autoplay", "--input", "a.txt"}, "--autoplay and --input"},
        ArgsCase{{"--fast"}, "--fast"}, ArgsCase{{"frames"}, "frames"}));

TEST(CommandLine, ReadsValues)
{
    // Gives these options together in one list, so a value landing in a neighbour's field would
    // show up below. --seconds and --input are left out because they clash with --frames and
    // --autoplay.
    const ParseResult r = ParseCommandLine({"--headless", "--frames", "25", "--data-dir", "d", "--assets", "a",
                                            "--seed", "42", "--screenshot", "1.5:one.png", "--screenshot", "3:two.png",
                                            "--size", "360x640", "--dump-state", "out.json", "--autoplay",
                                            "--msaa", "2"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    const CommandLine& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.frames, 25);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_EQ(o.seed, 42u);
    // An assertion rather than an expectation, since the lines below index both entries. They must
    // keep the order in which they were given.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_DOUBLE_EQ(o.screenshots[0].seconds, 1.5);
    EXPECT_EQ(o.screenshots[0].file, "one.png");
    EXPECT_EQ(o.screenshots[1].file, "two.png");
    EXPECT_EQ(o.width, 360);
    EXPECT_EQ(o.height, 640);
    EXPECT_EQ(o.dumpStateFile, "out.json");
    EXPECT_EQ(o.msaa, 2);

    // With no arguments the frame count, seed and sample count stay unset rather than zero, so a
    // caller can tell "not given" from an explicit 0. The window size has real defaults instead.
    const CommandLine defaults = ParseCommandLine({}).options;
    EXPECT_FALSE(defaults.frames.has_value());
    EXPECT_FALSE(defaults.seed.has_value());
    EXPECT_EQ(defaults.width, 720);
    EXPECT_EQ(defaults.height, 1280);
    EXPECT_FALSE(defaults.msaa.has_value());
}

TEST(CommandLine, HelpAndFrameLimit)
{
    EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(ParseCommandLine({"-h"}).options.help);
    const std::string usage = UsageText("miner");
    // A new option has to be added to this list by hand for its place in the usage text to be
    // checked.
    for (const char* option : {"--headless", "--frames", "--seconds", "--data-dir", "--assets", "--seed", "--input",
                               "--autoplay", "--screenshot", "--dump-state", "--size", "--msaa"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;

    // --seconds counts 60 frames a second, rounded up so the last one is not cut.
    const struct {
        std::vector<std::string> args;
        // Unset means no limit. It differs from 0, which "--seconds 0" must give. The others
        // follow from 60 a second: 2 gives 120, and 0.01 gives 0.6, rounded up to 1.
        std::optional<long> frames;
    } limits[] = {{{}, std::nullopt},
                  {{"--frames", "7"}, 7},
                  {{"--seconds", "2"}, 120},
                  {{"--seconds", "0.01"}, 1},
                  {{"--seconds", "0"}, 0}};
    // The last argument labels a failure; the empty list is guarded because back() on an empty
    // vector is undefined.
    for (const auto& [args, frames] : limits)
        EXPECT_EQ(FrameLimit(ParseCommandLine(args).options), frames) << (args.empty() ? "" : args.back());
}

// What the options name on disk is checked before the run starts, so a run
// that cannot keep progress, read its content or save its pictures and dump
// says so at once instead of after it has played.
TEST(CommandLine, CheckPathsNamesTheOptionAndThePath)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "check-paths";
    // Leftovers of an earlier run would spoil this one: the link could not be created again, and
    // new/data would already exist before the check that it gets made.
    fs::remove_all(dir);
    fs::create_directories(dir / "content" / "scenes");
    // This file is what makes "content" pass as a content folder; its parent, which lacks
    // scenes/build.json, is refused in a case below.
    std::ofstream(dir / "content" / "scenes" / "build.json") << "{}";
    // A plain file, used where a folder is expected and as the parent of a path that therefore
    // cannot be created.
    std::ofstream(dir / "file") << "x";
    // A link to itself: the name exists but following it fails, which is a different failure from
    // a missing folder or a plain file.
    fs::create_symlink(dir / "loop", dir / "loop");
    const std::string d = dir.string();

    // The first case also has a lasting effect, the creation of new/data, which the end of the
    // test relies on. Relative file names without a folder part are accepted. The dump case
    // spelled with ".." shows that the data folder is recognised even when the path to it is
    // written in a roundabout way.
    const struct {
        std::vector<std::string> args;
        std::string error; // a part of it; empty: accepted
    } cases[] = {
        {{"--assets", d + "/content", "--data-dir", d + "/new/data", "--screenshot", "1:" + d + "/a.png",
          "--dump-state", d + "/s.json"},
         ""},
        {{"--screenshot", "0:relative.png", "--dump-state", "relative.json"}, ""},
        {{"--data-dir", d + "/file"}, "--data-dir: \"" + d + "/file\" is not a folder"},
        {{"--data-dir", d + "/file/sub"}, "--data-dir: \"" + d + "/file/sub\" cannot be"},
        {{"--data-dir", d + "/loop"}, "--data-dir: \"" + d + "/loop\" cannot be used"},
        {{"--assets", d + "/missing"}, "--assets: \"" + d + "/missing\" is not a folder"},
        {{"--assets", d + "/file"}, "--assets: \"" + d + "/file\" is not a folder"},
        {{"--assets", d}, "--assets: \"" + d + "\" is not a content folder: it has no scenes/build.json"},
        {{"--screenshot", "1:" + d + "/no/a.png"}, "--screenshot: the folder of \"" + d + "/no/a.png\" does not exist"},
        {{"--screenshot", "1:" + d + "/content"}, "--screenshot: \"" + d + "/content\" is a folder"},
        {{"--dump-state", d + "/no/s.json"}, "--dump-state: the folder of \"" + d + "/no/s.json\" does not exist"},
        // A dump or picture over the progress store would lose it.
        {{"--data-dir", d + "/content", "--dump-state", d + "/content/../content/prefs.db"},
         "--dump-state: \"" + d + "/content/../content/prefs.db\" is in the data folder"},
        {{"--data-dir", d + "/content", "--screenshot", "0:" + d + "/content/a.png"},
         "--screenshot: \"" + d + "/content/a.png\" is in the data folder"},
    };
    for (const auto& c : cases) {
        const ParseResult r = ParseCommandLine(c.args);
        // The arguments must parse cleanly first, so that a refusal can only come from CheckPaths.
        ASSERT_TRUE(r.error.empty()) << r.error;
        const std::string error = CheckPaths(r.options);
        // Each case has at least two arguments, which is what makes args[1] valid as a label here;
        // a shorter one would read past the end.
        if (!c.error.empty())
            EXPECT_NE(error.find(c.error), std::string::npos) << c.args[1] << ": " << error;
        else
            EXPECT_EQ(error, "") << c.args[1];
    }
    // Neither "new" nor "data" was set up above, so missing parent folders have to be made too.
    EXPECT_TRUE(fs::is_directory(dir / "new" / "data")) << "a data folder that is not there yet is made";
}
