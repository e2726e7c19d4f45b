#pragma once
// The world's input: pointers (the mouse's left button and every touch
// finger) and keys, as the platform reported them up to this frame.
//
// The platform pump (PlatformEvents), a headless script or a test feeds it
// through the Feed* calls; readers (the UI's event handling, UserInput, the
// movement button) look at the state during the frame. The "this frame"
// edges (pressed, released) hold from the moment they are fed until the end
// of the frame that follows, so a press and a release fed between two frames
// both reach the next frame. Positions are screen pixels with (0, 0) at the
// bottom left, as cameras use them.
//
//   Input& input = Input::Of(world);
//   input.FeedPointerDown(Input::MOUSE, {100, 200});
//   world.Frame();     // the UI sees the press
//   input.FeedPointerUp(Input::MOUSE, {100, 200});

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

enum class Key : int {
    Unknown = 0,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Count
};

struct PointerState {
    int id = 0;           // Input::MOUSE, or a touch finger's id (1, 2, ...)
    Vec2 position;        // now
    Vec2 pressPosition;   // where it went down
    uint64_t pressSerial = 0; // unique per press, for readers that must handle each press once
    bool held = false;    // down now
    bool pressed = false; // went down this frame
    bool released = false; // went up this frame
    bool cancelled = false; // its release came from the app going away, not from the player
};

class Input : public WorldSystem {
public:
    static constexpr int MOUSE = 0;

    explicit Input(World& world);
    // The world's input (made on first use).
    static Input& Of(World& world) { return world.System<Input>(); }
    static Input& Current() { return Of(World::Current()); }

    // --- feeding
    void FeedPointerDown(int id, Vec2 position);
    void FeedPointerMove(int id, Vec2 position);
    void FeedPointerUp(int id, Vec2 position);
    void FeedKeyDown(Key key);
    void FeedKeyUp(Key key);
    // Releases every held pointer and key at once (the app went to the
    // background, lost focus or was minimised): the releases are marked
    // cancelled, and OnReleasedAll runs before this returns, so readers can
    // act on them before anything else hears of the pause.
    void ReleaseAll();
    // Tells readers that the platform has fed this frame's events.
    void NotifyFed() { OnFed.Invoke(); }

    // --- reading
    // Pointers held now or released this frame, in the order they went down.
    const std::vector<PointerState>& Pointers() const { return pointers; }
    const PointerState* FindPointer(int id) const;
    bool AnyPointerHeld() const;
    bool GetKey(Key key) const { return keys[Index(key)].held; }
    bool GetKeyDown(Key key) const { return keys[Index(key)].pressed; }
    bool GetKeyUp(Key key) const { return keys[Index(key)].released; }

    // Raised inside ReleaseAll, after the state shows the releases.
    Event<> OnReleasedAll;
    // Raised by the platform pump once it has fed the frame's events.
    Event<> OnFed;

    void OnEndOfFrame(World& world) override;

private:
    struct KeyState {
        bool held = false;
        bool pressed = false;
        bool released = false;
    };
    static size_t Index(Key key)
    {
        const int k = static_cast<int>(key);
        return k > 0 && k < static_cast<int>(Key::Count) ? static_cast<size_t>(k) : 0;
    }
    PointerState* Find(int id);

    std::vector<PointerState> pointers;
    KeyState keys[static_cast<size_t>(Key::Count)];
    uint64_t nextSerial = 1;
};

} // namespace engine
