#pragma once
// The browser's GL is WebGL 2, that is GLES 3.0, with every function linked
// directly: no loader is needed.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
