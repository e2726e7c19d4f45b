#pragma once
// Building GL shader programs from one GLSL source for both of the engine's
// GL flavours: the version line (and precision) goes first, then the source.

#include <string>

#include "engine/platform/GraphicsContext.h"

namespace engine {

// "#version 330 core" or "#version 300 es" with its default precisions.
std::string GlslHeader(GraphicsApi api);

// Compiles and links a program from a vertex and a fragment shader (each a
// whole source, header included). 0, with the driver's log in `error`, when
// either stage or the link fails. Needs a current context.
unsigned int LinkGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

} // namespace engine
