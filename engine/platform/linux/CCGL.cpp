/*
 * Wraps the vertex array functions of an optional OpenGL ES extension, and offers an extension
 * test and an error logger. The functions are looked up on the first use that has a current
 * context, and the outcome is kept for the process. Where they are missing the wrappers do
 * nothing, so code that relies on vertex arrays has to ask ccGLSupportsVertexArrays first.
 */
#include "engine/platform/CCGL.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

struct VertexArrayEntryPoints {
    bool resolved = false;
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
};

VertexArrayEntryPoints& vertexArrays() {
    static VertexArrayEntryPoints entry;
    // Without a current context the extension list cannot be read, so the lookup is left to a
    // later call. Once made it is not repeated, even if the extension was missing.
    if (!entry.resolved && SDL_GL_GetCurrentContext() != nullptr) {
        entry.resolved = true;
        if (ccGLHasExtension("GL_OES_vertex_array_object")) {
            entry.gen =
                reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(SDL_GL_GetProcAddress("glGenVertexArraysOES"));
            entry.del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(
                SDL_GL_GetProcAddress("glDeleteVertexArraysOES"));
            entry.bind =
                reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(SDL_GL_GetProcAddress("glBindVertexArrayOES"));
            // All three or none: callers may then test bind alone.
            if (!entry.gen || !entry.del || !entry.bind) {
                entry.gen = nullptr;
                entry.del = nullptr;
                entry.bind = nullptr;
            }
        }
    }
    return entry;
}

}  // namespace

bool ccGLHasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // An empty name would match everywhere with length 0, and the loop below would never move on.
    if (all == nullptr || name == nullptr || *name == '\0') return false;
    const size_t length = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += length) {
        // Only whole words count: "GL_EXT_a" is also found inside "GL_EXT_ab", but the "b" after
        // it rejects that match and the search goes on.
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool ccGLSupportsVertexArrays() { return vertexArrays().bind != nullptr; }

void ccGLGenVertexArrays(GLsizei n, GLuint* arrays) {
    // Without the extension the array is left unwritten.
    if (auto gen = vertexArrays().gen) gen(n, arrays);
}

void ccGLDeleteVertexArrays(GLsizei n, const GLuint* arrays) {
    if (auto del = vertexArrays().del) del(n, arrays);
}

void ccGLBindVertexArray(GLuint array) {
    if (auto bind = vertexArrays().bind) bind(array);
}

bool ccGLPrintError(const char* where, int line) {
    // Reading an error also clears it, so later glGetError calls will not see this one.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return false;
    CCLog("OpenGL error 0x%04X in %s %d", error, where, line);
    return true;
}

}  // namespace engine
