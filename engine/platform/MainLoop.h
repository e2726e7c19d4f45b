#pragma once
// Drives the program's frames. On a desktop it is a plain loop that returns
// when the frame function says to stop. In a browser the page must get
// control back between frames: the function runs once per animation frame,
// and RunMainLoop never returns to its caller (the caller's locals stay
// alive, since its stack is never unwound; the page closing ends the game).

#include <functional>

namespace engine {

// `frame` returns false to stop. `paced` keeps a desktop loop to the target
// frame rate (Display::TargetFrameRate, else 60 a second) for a window whose
// swap does not wait for vsync, never catching up on frames lost to a stall;
// the browser paces itself.
void RunMainLoop(const std::function<bool()>& frame, bool paced);

// Tells the page that the first frame is drawn (it hides its loading
// screen); nothing on a desktop.
void AnnounceFirstFrame();

} // namespace engine
