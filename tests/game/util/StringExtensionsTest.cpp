/*
 * Tests for replacing the text matched by a regular expression, first on plain strings and then on
 * a TextLabel whose tagged content is changed. Bad input gives the text back unchanged, with the
 * reason put in the caller's error string or, when none is passed, in the log. Tables of cases
 * drive the good and the bad inputs, while the label tests use the world fixture for its objects
 * and log.
 */
#include "game/util/StringExtensions.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/util/TextExtensions.h"
#include "support/WorldFixture.h"

namespace {

struct TagCase {
    const char* text;
    const char* replaced;
};

class TagContent : public testing::TestWithParam<TagCase> {};

TEST_P(TagContent, ReplacesBetweenTheFirstAndLastTagOfEachLine)
{
    const auto [text, replaced] = GetParam();
    std::string error;
    EXPECT_EQ(StringExtensions::ReplaceTagContentRegex(text, TextExtensions::REPLACE_TAG_PATTERN, "25", &error),
              replaced);
    // The error stays empty even for the cases where nothing matched, so finding no tags does not
    // count as a failure.
    EXPECT_EQ(error, "");
}

// The match is greedy but does not cross a line break: two pairs on one line collapse into a
// single 25, while pairs on separate lines are filled one by one.
INSTANTIATE_TEST_SUITE_P(
    Lines, TagContent,
    testing::Values(TagCase{"Price: <r>10</r> coins", "Price: <r>25</r> coins"},
                    TagCase{"<r></r>", "<r>25</r>"},                            // an empty pair is filled
                    TagCase{"<r>1</r> and <r>2</r>", "<r>25</r>"},              // first to last on the line
                    TagCase{"a <r>1</r>\nb <r>2</r> c\nnone", "a <r>25</r>\nb <r>25</r> c\nnone"},
                    TagCase{"<r>unclosed", "<r>unclosed"}, TagCase{"", ""},
                    TagCase{"\u00e9l\u00e8ve <r>\u00e9t\u00e9</r>", "\u00e9l\u00e8ve <r>25</r>"}));

TEST(ReplaceTagContentRegex, TheNewContentIsTakenLiterally)
{
    // Regex replacement strings often read $0 as the whole match and a backslash as an escape.
    // Here both have to come out as typed, at each of the two matches.
    EXPECT_EQ(StringExtensions::ReplaceTagContentRegex("x1y1", "1", "$0\\"), "x$0\\y$0\\");
    // A replacement far longer than the text.
    const std::string big(1000, 'z');
    EXPECT_EQ(StringExtensions::ReplaceTagContentRegex("<r>a</r>", TextExtensions::REPLACE_TAG_PATTERN, big),
              "<r>" + big + "</r>");
}

// The last field is only a part of the expected message, so the wording around it may change.
struct BadCase {
    const char* text;
    const char* pattern;
    const char* says;
};

class BadInput : public testing::TestWithParam<BadCase> {};

// A malformed pattern or text changes nothing and says what and where.
TEST_P(BadInput, LeavesTheTextAndSaysWhy)
{
    const auto [text, pattern, says] = GetParam();
    std::string error;
    EXPECT_EQ(StringExtensions::ReplaceTagContentRegex(text, pattern, "new", &error), text);
    EXPECT_NE(error.find(says), std::string::npos) << error;
}

// Offsets count from 0. The unclosed group is noticed at the end of its 9 characters, the stray
// bracket at index 1, and the bad byte comes after six valid ones.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadInput,
    testing::Values(BadCase{"abc", "(unclosed", "is malformed at offset 9"},
                    BadCase{"abc", "a)", "is malformed at offset 1"},
                    BadCase{"abc", "(?<=a+)b", "is malformed"}, // look-behind of no fixed length
                    BadCase{"ok <r>\xff</r>", "(?<=<r>)(.*)(?=</r>)", "not valid UTF-8 at byte 6"}));

class LabelTags : public WorldTest {};

TEST_F(LabelTags, ChangesTheLabelsTaggedContent)
{
    engine::TextLabel* label = Make("Price")->AddComponent<engine::TextLabel>();
    label->text = "Head <r>10</r>$\nHandle <r>12</r>$";
    TextExtensions::ChangeReplaceTagContent(*label, "25");
    EXPECT_EQ(label->text, "Head <r>25</r>$\nHandle <r>25</r>$");

    // Without a log to read the error from, the label says where it is.
    label->text = "bad \xc3";
    // The last byte opens a two-byte UTF-8 sequence that the text ends without completing.
    TextExtensions::ChangeReplaceTagContent(*label, "25");
    EXPECT_EQ(label->text, "bad \xc3");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "TextLabel \"Price\": ReplaceTagContentRegex: the text is not valid UTF-8"));
}

TEST_F(LabelTags, WithoutAnErrorStringTheErrorIsLogged)
{
    // A lone opening bracket starts a character class that is never closed.
    EXPECT_EQ(StringExtensions::ReplaceTagContentRegex("abc", "[", "x"), "abc");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the pattern \"[\" is malformed"));
}

} // namespace
