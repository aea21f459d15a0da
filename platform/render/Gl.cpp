/*
 * Loads the OpenGL entry points through SDL and builds shader programs from bodies that get a GLES
 * or desktop GL header. Load must succeed first, with a GL context current, because the functions
 * are null pointers until then. Compile reads the dialect set by SetGles for each shader, so that
 * choice has to be made before BuildProgram runs. Shader failures are logged and yield 0.
 */
#include "render/Gl.h"

#include <SDL.h>

#include <vector>

#include "core/Log.h"

namespace sky::gl {

#define SKY_GL_DEFINE(type, name) type name = nullptr;
SKY_GL_FUNCTIONS(SKY_GL_DEFINE)
#undef SKY_GL_DEFINE

namespace {
bool gGles = true;

GLuint Compile(const char* name, GLenum kind, const char* body) {
    // GLSL wants #version first, so a body must not carry its own; GLES also has no default float
    // precision in fragment shaders.
    std::string source = gGles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 "precision highp sampler2DShadow;\n"
                               : "#version 330 core\n";
    source += body;
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError(std::string("shader ") + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                 " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool IsGles() { return gGles; }
void SetGles(bool gles) { gGles = gles; }

bool Load(std::string* error) {
#define SKY_GL_LOAD(type, name)                                     \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));    \
    if (!name) {                                                    \
        if (error) *error = "OpenGL function " #name " is missing"; \
        return false;                                               \
    }
    // Stops at the first missing function, leaving the later pointers as they were.
    SKY_GL_FUNCTIONS(SKY_GL_LOAD)
#undef SKY_GL_LOAD
    return true;
}

GLuint BuildProgram(const char* name, const char* vertexBody, const char* fragmentBody) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexBody);
    // Both stages compile before the check, so one run logs the errors of both.
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentBody);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are just marked for deletion here; GL frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        LogError(std::string("shader ") + name + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace sky::gl
