// The browser build has no shared glTF library: the reader is compiled here
// from its header. Desktop builds link the system's library instead.
#ifdef __EMSCRIPTEN__
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
#endif
