#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "InputScript.h"
#include "WorldInput.h"
#include "engine/camera/Screen.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {

// One event per line of text: "<frame> press|release <target> @<line>".
std::string Render(const InputScript& s)
{
    std::ostringstream out;
    for (const InputEvent& e : s.events)
        out << e.frame << ' ' << (e.press ? "press " : "release ") << s.Target(e).Describe() << " @" << e.line << '\n';
    return out.str();
}

struct GoodCase {
    const char* name;
    const char* script;
    const char* events;
};

class InputScriptReads : public testing::TestWithParam<GoodCase> {};

TEST_P(InputScriptReads, Events)
{
    InputScript s;
    InputScriptError error;
    ASSERT_TRUE(ParseInputScript(GetParam().script, s, error)) << error.Message("script");
    EXPECT_EQ(Render(s), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptReads,
    testing::Values(
        GoodCase{"empty", "", ""}, GoodCase{"comments", "# nothing\n\n   # still nothing\n", ""},
        GoodCase{"press and release, seconds and frames",
                 "0.5 press element MoveButton\n90f release element MoveButton\n",
                 "30 press element MoveButton @1\n90 release element MoveButton @2\n"},
        GoodCase{"seconds with a unit", "1s press key Space\n", "60 press key Space @1\n"},
        GoodCase{"tap releases on the next frame", "2 tap point 360 1100\n",
                 "120 press point 360 1100 @1\n121 release point 360 1100 @1\n"},
        // A hold's release comes before a later line's events, even at the same frame.
        GoodCase{"hold", "0 hold element MoveButton 2.5\n2.5 press element MoveButton  # again\n",
                 "0 press element MoveButton @1\n150 release element MoveButton @1\n150 press element MoveButton "
                 "@2\n"},
        GoodCase{"hold past the last line", "0 hold key A 10f\n1f press key B\n",
                 "0 press key A @1\n1 press key B @2\n10 release key A @1\n"},
        GoodCase{"quoted names and CRLF", "0 press element \"Top Button\"\r\n0.1 release element \"Top Button\"\r\n",
                 "0 press element \"Top Button\" @1\n6 release element \"Top Button\" @2\n"},
        GoodCase{"unreleased press holds to the end", "3 press element MoveButton",
                 "180 press element MoveButton @1\n"},
        GoodCase{"same time, several targets", "1 press key Left\n1 press key Right\n",
                 "60 press key Left @1\n60 press key Right @2\n"},
        GoodCase{"a byte order mark before the first line", "\xEF\xBB\xBF" "1 tap key A\n",
                 "60 press key A @1\n61 release key A @1\n"},
        // Releases that come due at one line go by frame, those of one frame
        // in the order of their presses, before the line's own events.
        GoodCase{"releases due at one line",
                 "0 hold key A 10f\n0 hold key B 5f\n5f hold key C 5f\n20f press key D\n",
                 "0 press key A @1\n0 press key B @2\n5 release key B @2\n5 press key C @3\n10 release key A @1\n"
                 "10 release key C @3\n20 press key D @4\n"},
        // One target however its point is written; held by one line, pressed again after.
        GoodCase{"the same point written two ways", "0 press point 10 20\n1f release point 10.0 2e1\n2f tap point 10 20\n",
                 "0 press point 10 20 @1\n1 release point 10 20 @2\n2 press point 10 20 @3\n3 release point 10 20 @3\n"}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

struct BadCase {
    const char* script;
    int line, column;
    const char* what; // a part of the message
};

class InputScriptRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(InputScriptRefuses, SaysWhatAndWhere)
{
    InputScript s;
    s.events.push_back({});
    InputScriptError error;
    ASSERT_FALSE(ParseInputScript(GetParam().script, s, error));
    EXPECT_TRUE(s.events.empty()) << "a refused script leaves no events";
    EXPECT_EQ(error.line, GetParam().line) << error.what;
    EXPECT_EQ(error.column, GetParam().column) << error.what;
    EXPECT_NE(error.what.find(GetParam().what), std::string::npos) << error.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptRefuses,
    testing::Values(
        BadCase{"soon press key A", 1, 1, "expected a time"}, BadCase{"-1 press key A", 1, 1, "expected a time"},
        BadCase{"1.5x press key A", 1, 1, "expected a time"}, BadCase{"-3f press key A", 1, 1, "expected a time"},
        BadCase{"9223372036854775807f hold key A 30f", 1, 1, "expected a time"},
        BadCase{"0 hold key A 9223372036854775807f", 1, 14, "at least one frame"},
        BadCase{"\n2 press key A\n1 release key A", 3, 1, "comes before the line above"},
        BadCase{"1", 1, 2, "expected an action"}, BadCase{"1 push key A", 1, 3, "unknown action \"push\""},
        BadCase{"1 press", 1, 8, "expected a target"}, BadCase{"1 press button A", 1, 9, "unknown target \"button\""},
        BadCase{"1 press element", 1, 16, "the element's name"},
        BadCase{"1 press point 10", 1, 17, "X and Y"}, BadCase{"1 press point 10 up", 1, 18, "screen coordinate"},
        BadCase{"1 press point -5 10", 1, 15, "screen coordinate"},
        BadCase{"1 press key Spcae", 1, 13, "unknown key \"Spcae\""}, BadCase{"1 press key F13", 1, 13, "unknown key"},
        BadCase{"1 press element \"Top", 1, 17, "no closing quote"},
        BadCase{"1 press key A extra", 1, 15, "unexpected \"extra\""},
        BadCase{"1 hold key A", 1, 13, "how long to hold"}, BadCase{"1 hold key A 0", 1, 14, "at least one frame"},
        BadCase{"1 release key A", 1, 3, "released but not held"},
        BadCase{"1 press key A\n2 press key A", 2, 3, "pressed again while the press of line 1"},
        BadCase{"1 hold key A 5\n2 release key A", 2, 3, "released by the hold of line 1"},
        BadCase{"1 tap key A\n1 press key A", 2, 3, "pressed again"},
        // Bytes of a file that is not text are named, not echoed into the terminal.
        BadCase{"1 press element Play\x01", 1, 21, "a control character (0x01)"},
        BadCase{"0 tap key A\n\x1b[2J", 2, 1, "a control character (0x1B)"},
        BadCase{"1 press element \"A\x1b[2J\"", 1, 19, "control character in the quoted name"}));

TEST(InputScript, ErrorMessageNamesFileLineAndColumn)
{
    EXPECT_EQ((InputScriptError{3, 7, "bad"}).Message("play.txt"), "play.txt:3:7: bad");
    EXPECT_EQ((InputScriptError{3, 0, "bad"}).Message("play.txt"), "play.txt:3: bad");
    EXPECT_EQ((InputScriptError{0, 0, "cannot be read"}).Message("play.txt"), "play.txt: cannot be read");
    InputScript s;
    InputScriptError error;
    EXPECT_FALSE(ReadInputScript("/nonexistent/play.txt", s, error));
    EXPECT_EQ(error.line, 0);
    // A folder opens as a stream on some systems and reads as nothing: it must not pass as an empty script.
    EXPECT_FALSE(ReadInputScript(testing::TempDir(), s, error));
    EXPECT_EQ(error.Message("dir"), "dir: is a folder, not a file");
}

// A script file has a size limit far above any real script: one over it is
// refused before it is read, one that has no size (a device, a pipe) once it
// has given that much; one at the limit is read and parsed.
TEST(InputScript, AFileOverTheSizeLimitIsRefused)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "input-script-limit";
    std::filesystem::create_directories(dir);
    InputScript s;
    InputScriptError error;
    const struct {
        std::string path;
        uintmax_t size; // 0: the file is not made here
        std::string what;
    } cases[] = {
        {(dir / "over.txt").string(), MAX_INPUT_SCRIPT_BYTES + 1,
         "is larger than 16 MiB, the most an input script may be (it is 16777217 bytes)"},
        {"/dev/zero", 0, "is larger than 16 MiB, the most an input script may be"},
        // Zero bytes are no text: refused for what they are, not for their size.
        {(dir / "at.txt").string(), MAX_INPUT_SCRIPT_BYTES, "a control character (0x00): an input script is text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.size) {
            std::ofstream(c.path, std::ios::binary).put('\0');
            std::filesystem::resize_file(c.path, c.size);
        }
        EXPECT_FALSE(ReadInputScript(c.path, s, error));
        EXPECT_EQ(error.what, c.what);
        EXPECT_TRUE(s.events.empty());
        if (c.size)
            std::filesystem::remove(c.path);
    }
}

// Records what reaches it; "Missing" is an element that is not there.
struct RecordingTarget : InputTarget {
    std::vector<std::string> log;
    bool Press(const InputTargetSpec& t) override { return Note("down ", t); }
    bool Release(const InputTargetSpec& t) override { return Note("up ", t); }
    bool Note(const char* what, const InputTargetSpec& t)
    {
        log.push_back(what + t.Describe());
        return t.name != "Missing";
    }
};

TEST(InputPlayback, DeliversEachEventOnceAtItsFrame)
{
    InputScript s;
    InputScriptError error;
    ASSERT_TRUE(ParseInputScript("0 press element Go\n2f release element Go\n2f tap element Missing\n", s, error));
    InputPlayback playback(s);
    RecordingTarget target;
    playback.Step(0, target);
    EXPECT_EQ(target.log, (std::vector<std::string>{"down element Go"}));
    playback.Step(1, target);
    EXPECT_EQ(target.log.size(), 1u);
    // A frame skipped (a slow frame in a window) still delivers what was due, in order.
    playback.Step(5, target);
    EXPECT_EQ(target.log, (std::vector<std::string>{"down element Go", "up element Go", "down element Missing",
                                                    "up element Missing"}));
    EXPECT_TRUE(playback.Finished());
    playback.Step(6, target);
    EXPECT_EQ(target.log.size(), 4u);
}

} // namespace

// Script points count from the top left of the screen as it is when they are
// played: a window scaled down to fit the desktop, or resized, moves them with it.
TEST(FeedEngineInput, PointsCountFromTheTopOfTheScreenAsItIsThen)
{
    const struct {
        int height;
        float y, engineY;
    } cases[] = {{1280, 100, 1180}, {400, 100, 300}, {400, 400, 0}};
    for (const auto& c : cases) {
        engine::SteppedClock clock;
        engine::World world(clock);
        const auto feed = FeedEngineInput(world);
        engine::Screen::SetSize(300, c.height);
        InputTargetSpec point;
        point.kind = InputTargetSpec::Kind::Point;
        point.x = 10;
        point.y = c.y;
        ASSERT_TRUE(feed(point, true));
        const auto& pointers = engine::Input::Of(world).Pointers();
        ASSERT_EQ(pointers.size(), 1u);
        EXPECT_TRUE(pointers[0].held);
        EXPECT_FLOAT_EQ(pointers[0].position.x, 10) << c.height;
        EXPECT_FLOAT_EQ(pointers[0].position.y, c.engineY) << c.height;
    }
    engine::Screen::SetSize(720, 1280);
}
