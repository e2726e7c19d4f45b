#pragma once
// Drives the program's frames. On a desktop it is a plain loop that returns
// when the frame function says to stop; in a browser the page must get control
// back between frames, so the function runs once per animation frame and
// RunMainLoop returns at once (the program lives on in the page).

#include <functional>

namespace engine {

// `frame` returns false to stop. `paced` sleeps to about 60 frames a second
// on a desktop (a window whose swap does not wait for vsync); the browser
// paces itself.
void RunMainLoop(std::function<bool()> frame, bool paced);

// True where RunMainLoop returns before the frames end (the browser): code
// after it must not tear the game down.
bool MainLoopOutlivesMain();

} // namespace engine
