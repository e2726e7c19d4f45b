#pragma once
// Timed input for scripted runs (--input FILE): presses and releases of named
// UI elements, screen points and keys, read from a small text format
// described in docs/input-script.md. Reading is a pure function; playing the
// events back goes through InputTarget, so the same script drives the game
// through whatever delivers input to it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct InputTargetSpec {
    enum class Kind { Element, Point, Key };
    Kind kind = Kind::Element;
    std::string name; // element: the scene object's name; key: the key's name
    float x = 0, y = 0; // point: screen pixels from the top left corner

    // "element MoveButton", "point 360 1100", "key Space"
    std::string Describe() const;
    bool operator==(const InputTargetSpec& other) const;
};

struct InputEvent {
    int64_t frame = 0;   // the frame (1/60 s each, counted from 0) at whose start it happens
    bool press = true;   // false: release
    uint32_t target = 0; // index into the script's targets
    int line = 0;        // where the script asks for it
};

struct InputScript {
    std::vector<InputEvent> events;       // in the order they happen
    std::vector<InputTargetSpec> targets; // each target the script names, once

    const InputTargetSpec& Target(const InputEvent& e) const { return targets.at(e.target); }
};

// The largest script file read (16 MiB): far more than any script written
// or recorded for a run, and it bounds what reading one can take.
inline constexpr uintmax_t MAX_INPUT_SCRIPT_BYTES = uintmax_t{16} << 20;

struct InputScriptError {
    int line = 0;   // 1-based; 0 for the file as a whole
    int column = 0; // 1-based; 0 when the whole line is at fault
    std::string what;

    // "FILE:3:7: what" (the line and column left out when they are 0)
    std::string Message(std::string_view file) const;
};

// False, and `error` saying what and where, for a script that is not valid;
// `out` is then empty. Takes time and memory in proportion to the text.
bool ParseInputScript(std::string_view text, InputScript& out, InputScriptError& error);
// The same for a file; a file that cannot be read, or is larger than
// MAX_INPUT_SCRIPT_BYTES, is an error of line 0.
bool ReadInputScript(const std::string& path, InputScript& out, InputScriptError& error);

// Where played-back events go.
class InputTarget {
public:
    virtual ~InputTarget() = default;
    // False when there is nothing to press: the player sees a warning naming the line.
    virtual bool Press(const InputTargetSpec& target) = 0;
    virtual bool Release(const InputTargetSpec& target) = 0;
};

// Plays a script back frame by frame.
class InputPlayback {
public:
    InputPlayback() = default;
    explicit InputPlayback(InputScript script) : script(std::move(script)) {}

    // Delivers every event due at or before `frame` that has not been
    // delivered yet, in script order. Frames are expected to count up.
    void Step(int64_t frame, InputTarget& target);
    bool Finished() const { return next >= script.events.size(); }

private:
    InputScript script;
    size_t next = 0;
};
