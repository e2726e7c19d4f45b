#include <gtest/gtest.h>

#include "CommandLine.h"

struct ArgsCase {
    std::vector<std::string> args;
    const char* error; // empty: accepted
};

class CommandLineArgs : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineArgs, AcceptOrExplain)
{
    const auto& [args, error] = GetParam();
    const ParseResult r = ParseCommandLine(args);
    if (*error == '\0')
        EXPECT_TRUE(r.error.empty()) << r.error;
    else
        EXPECT_NE(r.error.find(error), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineArgs,
    testing::Values(ArgsCase{{}, ""}, ArgsCase{{"--headless", "--frames", "10"}, ""},
                    ArgsCase{{"--data-dir", "/tmp/x"}, ""}, ArgsCase{{"--frames"}, "--frames needs a value"},
                    ArgsCase{{"--frames", "-3"}, "whole number"}, ArgsCase{{"--frames", "12abc"}, "whole number"},
                    ArgsCase{{"--data-dir", ""}, "needs a folder"}, ArgsCase{{"--fast"}, "unknown argument \"--fast\""},
                    ArgsCase{{"frames"}, "unknown argument"}));

TEST(CommandLine, ReadsValues)
{
    const ParseResult r = ParseCommandLine({"--headless", "--frames", "25", "--data-dir", "d", "--assets", "a"});
    ASSERT_TRUE(r.error.empty());
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 25);
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_EQ(r.options.assetsDir, "a");
    EXPECT_FALSE(ParseCommandLine({}).options.frames.has_value());
}
