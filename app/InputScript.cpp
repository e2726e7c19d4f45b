/*
 * Reads a text script of timed presses and releases and plays it back frame by frame.
 * ReadInputScript loads the file within a size limit and hands the text to ParseInputScript, which
 * cuts each line into tokens, reads the time, action and target, and tracks which targets are
 * held. A tap or hold becomes a press plus a release scheduled for later, and these releases are
 * merged with the other events in frame order. Events refer to their targets by index into a list
 * that holds each target once. InputPlayback::Step then passes the events that have come due to an
 * InputTarget.
 */
#include "InputScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

#include "engine/core/Log.h"

namespace {

constexpr double FRAMES_PER_SECOND = 60.0;
// The latest time a script may name. At 60 frames a second this is frame 600000000, which also
// limits times written as frames and the length of a hold.
constexpr double MAX_SECONDS = 1e7;

// Key names a script may use; anything else is a typo worth reporting.
bool IsKeyName(std::string_view name)
{
    // Names are compared whole and with their case, so "space" is not a key.
    static constexpr std::array NAMED = {"Space", "Enter", "Escape", "Tab", "Backspace", "Left", "Right",
                                         "Up",    "Down",  "Shift",  "Ctrl", "Alt"};
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return true;
    // "F12" reads 12 and passes, while "F0" and "F13" fall outside 1 to 12. A lone "F" was already
    // accepted above as a letter.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 12)
            return true;
    }
    return std::find(NAMED.begin(), NAMED.end(), name) != NAMED.end();
}

// A word and where it starts, for error messages. For a quoted word the column is that of the
// opening quote, and the text leaves the quotes out.
struct Token {
    std::string text;
    int column = 0; // 1-based
};

// Splits a line into words; "double quotes" hold a word with spaces. A '#'
// outside quotes starts a comment.
bool Tokenize(std::string_view line, int lineNo, std::vector<Token>& out, InputScriptError& error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // A carriage return counts as a blank, so files with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would
        // compare as negative and be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
            error = {lineNo, static_cast<int>(i) + 1,
                     std::string("a control character (") + code + "): an input script is text"};
            return false;
        }
        Token t;
        t.column = static_cast<int>(i) + 1;
        if (c == '"') {
            // There is no escape, so a quoted name runs to the very next quote and cannot hold one
            // itself. Spaces and '#' inside it are kept.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = {lineNo, t.column, "the quoted name has no closing quote"};
                return false;
            }
            t.text = std::string(line.substr(i + 1, close - i - 1));
            if (t.text.empty()) {
                error = {lineNo, t.column, "an empty quoted name"};
                return false;
            }
            for (size_t k = 0; k < t.text.size(); ++k)
                if (static_cast<unsigned char>(t.text[k]) < 0x20 || t.text[k] == 0x7f) {
                    // The column is that of the opening quote, so the first character inside is
                    // one further on. With the quote at column 11, a bad character at k = 2 is
                    // reported at 14.
                    error = {lineNo, t.column + 1 + static_cast<int>(k),
                             "a control character in the quoted name: an input script is text"};
                    return false;
                }
            i = close + 1;
        } else {
            // A plain word also ends at '#' and at any control character. The outer loop then
            // decides what that character means: a tab or carriage return is skipped, '#' ends the
            // line, and the rest are reported at their own column.
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '#' &&
                   (static_cast<unsigned char>(line[end]) >= 0x20 && line[end] != 0x7f))
                ++end;
            if (end == line.size())
                end = std::string_view::npos;
            t.text = std::string(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? line.size() : end;
        }
        out.push_back(std::move(t));
    }
    return true;
}

bool ParseNumber(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && p == end && std::isfinite(out);
}

// "1.5" or "1.5s": seconds; "90f": a frame number.
bool ParseTime(const std::string& text, int64_t& frame)
{
    // For "90f" the range stops before the f and gives 90. Frames must be whole, so "1.5f" fails
    // at the point. A lone "f" is too short for this branch and fails below as a number.
    if (text.size() >= 2 && text.back() == 'f') {
        int64_t n = 0;
        const char* end = text.data() + text.size() - 1;
        auto [p, ec] = std::from_chars(text.data(), end, n);
        // As far as the longest time in seconds, so that a time plus a hold stays in range.
        if (ec != std::errc() || p != end || n < 0 || n > static_cast<int64_t>(MAX_SECONDS * FRAMES_PER_SECOND))
            return false;
        frame = n;
        return true;
    }
    // A lone "s" leaves an empty text, which ParseNumber refuses.
    const std::string number = !text.empty() && text.back() == 's' ? text.substr(0, text.size() - 1) : text;
    double seconds = 0;
    if (!ParseNumber(number, seconds) || seconds < 0 || seconds > MAX_SECONDS)
        return false;
    // Rounds to the nearest frame: 1.5 s is frame 90, 0.01 s (0.6) is frame 1 and 0.005 s (0.3) is
    // frame 0.
    frame = static_cast<int64_t>(std::llround(seconds * FRAMES_PER_SECOND));
    return true;
}

// Reads the target starting at tokens[at]; `at` moves past it.
bool ParseTarget(const std::vector<Token>& tokens, size_t& at, int lineNo, InputTargetSpec& out,
                 InputScriptError& error)
{
    // The column just past the last word, where something missing would have stood. For "1.5
    // press" the last word starts at 5 and is 5 long, so the error points at 10.
    const int endColumn = tokens.empty() ? 1 : tokens.back().column + static_cast<int>(tokens.back().text.size());
    if (at >= tokens.size()) {
        error = {lineNo, endColumn, "expected a target: element NAME, point X Y or key NAME"};
        return false;
    }
    const Token& kind = tokens[at++];
    // Fills in the error and returns false, so a branch can return the call itself.
    auto missing = [&](const char* what) {
        error = {lineNo, endColumn, std::string("expected ") + what + " after \"" + kind.text + "\""};
        return false;
    };
    if (kind.text == "element") {
        if (at >= tokens.size())
            return missing("the element's name");
        out.kind = InputTargetSpec::Kind::Element;
        out.name = tokens[at++].text;
        return true;
    }
    if (kind.text == "point") {
        double coords[2] = {0, 0};
        // X and Y are read by the same pass, and out is written only when both are good.
        for (double& c : coords) {
            if (at >= tokens.size())
                return missing("X and Y in screen pixels");
            const Token& t = tokens[at++];
            if (!ParseNumber(t.text, c) || c < 0 || c > 1e6) {
                error = {lineNo, t.column, "expected a screen coordinate in pixels (0 or more), not \"" + t.text + "\""};
                return false;
            }
        }
        out.kind = InputTargetSpec::Kind::Point;
        // Targets are compared by these floats, so a release finds its press when both lines give
        // coordinates that convert to the same values.
        out.x = static_cast<float>(coords[0]);
        out.y = static_cast<float>(coords[1]);
        return true;
    }
    if (kind.text == "key") {
        if (at >= tokens.size())
            return missing("the key's name");
        const Token& t = tokens[at++];
        // Checked while parsing, so a misspelled key stops the script with its line and column.
        if (!IsKeyName(t.text)) {
            error = {lineNo, t.column,
                     "unknown key \"" + t.text +
                         "\" (keys: A-Z, 0-9, F1-F12, Space, Enter, Escape, Tab, Backspace, Left, Right, Up, Down, "
                         "Shift, Ctrl, Alt)"};
            return false;
        }
        out.kind = InputTargetSpec::Kind::Key;
        out.name = t.text;
        return true;
    }
    error = {lineNo, kind.column, "unknown target \"" + kind.text + "\" (expected element, point or key)"};
    return false;
}

} // namespace

std::string InputTargetSpec::Describe() const
{
    switch (kind) {
    case Kind::Element:
        // A name with a space gets its quotes back, so the message shows it the way a script has
        // to write it.
        return "element " + (name.find(' ') != std::string::npos ? "\"" + name + "\"" : name);
    case Kind::Point: {
        std::ostringstream s;
        s << "point " << x << ' ' << y;
        return s.str();
    }
    case Kind::Key:
        return "key " + name;
    }
    return {};
}

bool InputTargetSpec::operator==(const InputTargetSpec& other) const
{
    if (kind != other.kind)
        return false;
    // Points compare by exact coordinates and ignore the name; elements and keys compare by name
    // and ignore the coordinates.
    return kind == Kind::Point ? x == other.x && y == other.y : name == other.name;
}

std::string InputScriptError::Message(std::string_view file) const
{
    std::string m(file);
    if (line > 0) {
        m += ":" + std::to_string(line);
        if (column > 0)
            m += ":" + std::to_string(column);
    }
    return m + ": " + what;
}

namespace {

// Orders targets for lookup as operator== compares them: points by their
// coordinates, elements and keys by name.
struct TargetLess {
    // Has to agree with operator==, or a release would not find the entry its press made. The
    // order is sound for points because ParseNumber lets no NaN through.
    bool operator()(const InputTargetSpec& a, const InputTargetSpec& b) const
    {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.kind == InputTargetSpec::Kind::Point)
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        return a.name < b.name;
    }
};

} // namespace

// On success the events are in frame order, and for each target presses and releases take turns,
// starting with a press. On failure both lists are left empty and the error describes the first
// fault. A text without events is valid.
bool ParseInputScript(std::string_view text, InputScript& out, InputScriptError& error)
{
    out.events.clear();
    out.targets.clear();
    // Each target's state, by its index; a held one has a press line.
    struct Held {
        int line = 0;              // 0 while up
        int64_t releaseFrame = -1; // -1 while held until a release line
    };
    std::vector<InputTargetSpec> targets;
    std::map<InputTargetSpec, uint32_t, TargetLess> targetIndex;
    std::vector<Held> held;
    // Releases a tap or hold scheduled, in the order they happen: by frame,
    // then by the order of their presses.
    std::set<std::tuple<int64_t, uint64_t, uint32_t>> scheduled;
    // Breaks ties between releases on the same frame: two taps at frame 90 both release at 91, in
    // the order they were pressed.
    uint64_t pressCount = 0;
    std::vector<InputEvent> events;
    std::vector<Token> tokens;
    int64_t lastFrame = 0;
    int lineNo = 0;
    // Some editors start a text file with a byte order mark; it is no part of the first line.
    size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Takes the error by value because some callers pass the very variable it is assigned to.
    auto fail = [&](InputScriptError e) {
        error = std::move(e);
        out.events.clear();
        out.targets.clear();
        return false;
    };
    // Emits the scheduled releases up to and including this frame and frees their targets. Run
    // before a line's own action, it lets a target tapped at frame 60 be pressed again at 61, when
    // the tap ends.
    auto releaseDue = [&](int64_t frame) {
        while (!scheduled.empty() && std::get<0>(*scheduled.begin()) <= frame) {
            // This is a copy, as the erase below destroys the entry it came from.
            const auto [releaseFrame, order, target] = *scheduled.begin();
            scheduled.erase(scheduled.begin());
            // The event carries the line of the press, so a warning during playback points at the
            // tap or hold. It must be read before the state is cleared.
            events.push_back({releaseFrame, false, target, held[target].line});
            held[target] = {};
        }
    };
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // One past the size ends the loop, while a start equal to the size still runs once. A text
        // that ends in a newline therefore gives one last empty line, which is skipped.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;

        tokens.clear();
        if (!Tokenize(line, lineNo, tokens, error))
            return fail(error);
        // Blank and comment lines still count in lineNo, so reported lines match the file.
        if (tokens.empty())
            continue;

        int64_t frame = 0;
        if (!ParseTime(tokens[0].text, frame))
            return fail({lineNo, tokens[0].column,
                         "expected a time: seconds (\"1.5\" or \"1.5s\", 0 or more) or a frame (\"90f\"), not \"" +
                             tokens[0].text + "\""});
        // Equal times are allowed; such events keep the order of their lines.
        if (frame < lastFrame)
            return fail({lineNo, tokens[0].column,
                         "the time " + tokens[0].text + " comes before the line above it (frame " +
                             std::to_string(frame) + " < " + std::to_string(lastFrame) + "): lines go in time order"});
        lastFrame = frame;

        // Releases that a hold scheduled up to now happen before this line's events.
        releaseDue(frame);

        if (tokens.size() < 2)
            return fail({lineNo, tokens[0].column + static_cast<int>(tokens[0].text.size()),
                         "expected an action after the time: press, release, tap or hold"});
        const Token& action = tokens[1];
        size_t at = 2;
        InputTargetSpec target;
        if (action.text != "press" && action.text != "release" && action.text != "tap" && action.text != "hold")
            return fail({lineNo, action.column,
                         "unknown action \"" + action.text + "\" (expected press, release, tap or hold)"});
        if (!ParseTarget(tokens, at, lineNo, target, error))
            return fail(error);

        int64_t holdFrames = 0;
        if (action.text == "hold") {
            if (at >= tokens.size())
                return fail({lineNo, tokens.back().column + static_cast<int>(tokens.back().text.size()),
                             "expected how long to hold, in seconds or frames, after the target"});
            const Token& d = tokens[at++];
            // The same reader as for times, so "2.5" means 150 frames. A length that rounds to 0
            // frames, such as 0.005, is refused.
            if (!ParseTime(d.text, holdFrames) || holdFrames < 1)
                return fail({lineNo, d.column,
                             "expected a hold of at least one frame (\"2.5\", \"2.5s\" or \"150f\"), not \"" + d.text +
                                 "\""});
        }
        // Also catches a length given to an action that takes none, as in "1 tap key A 2".
        if (at < tokens.size())
            return fail({lineNo, tokens[at].column, "unexpected \"" + tokens[at].text + "\" after the target"});

        // Gives a new target the next free index, or finds the one it already has. The two lists
        // below grow together, so one index serves both.
        const auto [found, added] = targetIndex.try_emplace(target, static_cast<uint32_t>(targets.size()));
        const uint32_t index = found->second;
        if (added) {
            targets.push_back(target);
            held.emplace_back();
        }
        // Valid only for this line: the next new target may move the list's storage.
        Held& state = held[index];
        if (action.text == "release") {
            if (state.line == 0)
                return fail({lineNo, action.column, target.Describe() + " is released but not held"});
            // A tap or hold ends itself. If an early release were let through, its scheduled entry
            // would stay behind and release the target a second time.
            if (state.releaseFrame >= 0)
                return fail({lineNo, action.column,
                             target.Describe() + " is released by the hold of line " + std::to_string(state.line)});
            state = {};
            events.push_back({frame, false, index, lineNo});
            continue;
        }
        // One press at a time for each target, so a release is never in doubt about which press it
        // ends.
        if (state.line != 0)
            return fail({lineNo, action.column,
                         target.Describe() + " is pressed again while the press of line " +
                             std::to_string(state.line) + " still holds it"});
        events.push_back({frame, true, index, lineNo});
        state.line = lineNo;
        // A tap at frame 90 releases at 91; a hold of "2.5" from frame 60 releases at 210. A plain
        // press keeps -1 and waits for a release line.
        if (action.text == "tap")
            state.releaseFrame = frame + 1;
        else if (action.text == "hold")
            state.releaseFrame = frame + holdFrames;
        if (state.releaseFrame >= 0)
            scheduled.emplace(state.releaseFrame, pressCount, index);
        ++pressCount;
    }
    // Releases scheduled past the last line still happen; presses without a
    // release hold until the run ends.
    releaseDue(std::numeric_limits<int64_t>::max());
    out.events = std::move(events);
    out.targets = std::move(targets);
    return true;
}

bool ReadInputScript(const std::string& path, InputScript& out, InputScriptError& error)
{
    out.events.clear();
    out.targets.clear();
    std::error_code ec;
    // Opening a folder as a stream can succeed on Linux and fail only at the read, so it is ruled
    // out first with a clearer message.
    if (std::filesystem::is_directory(path, ec)) {
        error = {0, 0, "is a folder, not a file"};
        return false;
    }
    const std::string tooLarge = "is larger than " + std::to_string(MAX_INPUT_SCRIPT_BYTES >> 20) +
                                 " MiB, the most an input script may be";
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // For a pipe or device file_size fails and its result is no size, so ec is tested first. The
    // reading loop then enforces the limit.
    if (!ec && size > MAX_INPUT_SCRIPT_BYTES) {
        error = {0, 0, tooLarge + " (it is " + std::to_string(size) + " bytes)"};
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {0, 0, "cannot be read"};
        return false;
    }
    // Read in pieces up to one byte past the limit: a pipe or device has no
    // size to check first.
    std::string text;
    if (!ec)
        text.reserve(static_cast<size_t>(size));
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the stream's fail state, yet its bytes
        // count. They are appended before the loop tests the stream again.
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > MAX_INPUT_SCRIPT_BYTES) {
            error = {0, 0, tooLarge};
            return false;
        }
    }
    // Reaching the end sets eof and fail but not bad, so this singles out a real read error.
    if (in.bad()) {
        error = {0, 0, "cannot be read"};
        return false;
    }
    return ParseInputScript(text, out, error);
}

// The position is kept between calls, so each event is handed over once. If frames were skipped,
// the overdue events come now, in order. An event the target turns down is logged and not tried
// again.
void InputPlayback::Step(int64_t frame, InputTarget& target)
{
    while (next < script.events.size() && script.events[next].frame <= frame) {
        const InputEvent& e = script.events[next++];
        const InputTargetSpec& spec = script.Target(e);
        const bool done = e.press ? target.Press(spec) : target.Release(spec);
        if (!done)
            engine::Log::Warning("Input script line {}: nothing to {} at {}", e.line, e.press ? "press" : "release",
                                 spec.Describe());
    }
}
