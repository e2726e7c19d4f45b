/*
 * Turns two GLSL sources into a linked program, compiling the vertex stage, then the fragment
 * stage, then linking. Each failure deletes the GL objects made so far, puts the log in the
 * caller's string and returns 0, so a failed build leaves nothing to free.
 */
#include "engine/platform/GlProgram.h"

#include <epoxy/gl.h>

namespace engine {

namespace {

GLuint Compile(GLenum type, const std::string& source, std::string& error)
{
    GLuint sh = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

} // namespace

std::string GlslHeader(GraphicsApi api)
{
    if (api == GraphicsApi::Gles30)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

unsigned int LinkGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!v)
        return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and lives until the program lets it go.
    // Deleting both before the link check covers success and failure alike.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace engine
