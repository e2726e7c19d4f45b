#pragma once
// The size of the screen in pixels, which cameras use for their aspect and
// their screen points. The window (or a headless run) sets it; until then it
// is a portrait phone screen.

namespace engine {

namespace Screen {
int Width();
int Height();
// Sizes below one pixel are taken as one.
void SetSize(int width, int height);
} // namespace Screen

} // namespace engine
