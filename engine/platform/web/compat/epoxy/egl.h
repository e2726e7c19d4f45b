#pragma once
// A browser has no EGL platform to draw offscreen on; the page's canvas is
// the only surface. Every extension reads as missing, so offscreen contexts
// report that they cannot be made.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

inline bool epoxy_has_egl_extension(EGLDisplay, const char*)
{
    return false;
}

inline EGLDisplay eglGetPlatformDisplayEXT(EGLenum, EGLNativeDisplayType, const EGLint*)
{
    return EGL_NO_DISPLAY;
}
