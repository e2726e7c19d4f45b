/*
 * Holds one screen size for the whole process, kept at one pixel or more each way.
 */
#include "engine/camera/Screen.h"

#include <algorithm>

namespace engine::Screen {

namespace {
int width = 720;
int height = 1280;
} // namespace

int Width() { return width; }
int Height() { return height; }

void SetSize(int w, int h)
{
    width = std::max(1, w);
    height = std::max(1, h);
}

} // namespace engine::Screen
