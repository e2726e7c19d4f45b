#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

using LogTest = WorldTest;

// One call: the format's arguments go into the message, and the entry keeps
// the context's class and name and the place of the call, so the message
// itself need not name them.
TEST_F(LogTest, OneCallRecordsMessageContextAndPlace)
{
    SceneObject* crate = Make("Crate");
    const int line = __LINE__ + 1;
    Log::Warning(crate, "no entry for level {}", 3);
    ASSERT_EQ(log.entries.size(), 1u);
    const LogEntry& e = log.entries[0];
    EXPECT_EQ(e.level, LogLevel::Warning);
    EXPECT_EQ(e.message, "no entry for level 3");
    EXPECT_EQ(e.contextClass, "SceneObject");
    EXPECT_EQ(e.contextName, "Crate");
    EXPECT_EQ(e.context, crate->Handle());
    EXPECT_EQ(LogPlace(e), "LogTest.cpp:" + std::to_string(line));
    EXPECT_EQ(FormatLogEntry(e),
              "SceneObject \"Crate\": no entry for level 3 (LogTest.cpp:" + std::to_string(line) + ")");
    EXPECT_EQ(FormatLogEntry(e, false), "SceneObject \"Crate\": no entry for level 3");
}

TEST_F(LogTest, WithoutAContextTheLineIsTheMessageAndThePlace)
{
    const int line = __LINE__ + 1;
    Log::Error("the sky shader does not build: {}", "no compiler");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_TRUE(log.entries[0].contextClass.empty());
    EXPECT_EQ(FormatLogEntry(log.entries[0]), "the sky shader does not build: no compiler (LogTest.cpp:" +
                                                  std::to_string(line) + ")");
    EXPECT_EQ(FormatLogEntry(log.entries[0], false), "the sky shader does not build: no compiler");
}

// A value is inserted once, never read as a format itself: braces in a name
// or a path come out as they are.
TEST_F(LogTest, ArgumentsAreNotFormattedAgain)
{
    SceneObject* odd = Make("a {0} b");
    Log::Info(odd, "{}", "left {} right {");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "left {} right {");
    EXPECT_EQ(FormatLogEntry(log.entries[0], false), "SceneObject \"a {0} b\": left {} right {");
}

// The level can be chosen at run time; a text already whole is written as it is.
TEST_F(LogTest, WriteTakesTheLevelAndWriteTextTheWholeText)
{
    Log::Write(LogLevel::Error, nullptr, "{} of {}", 1, 2);
    Log::WriteText(LogLevel::Info, nullptr, "100% {done}");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].level, LogLevel::Error);
    EXPECT_EQ(log.entries[0].message, "1 of 2");
    EXPECT_EQ(log.entries[1].level, LogLevel::Info);
    EXPECT_EQ(log.entries[1].message, "100% {done}");
    EXPECT_EQ(LogPlace(log.entries[1]).rfind("LogTest.cpp:", 0), 0u);
}

// Tests look for an object's warnings by its line, as a reader of the log does.
TEST_F(LogTest, MemorySinkMatchesTheLineWithoutThePlace)
{
    Log::Warning(Make("Gem"), "the fragment template carries no Gem");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SceneObject \"Gem\": the fragment"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "LogTest.cpp"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "the fragment"));
}

} // namespace
