#pragma once
// The one place the engine takes its OpenGL ES 2.0 declarations from.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace engine {

// OES vertex array objects. The entry points are not exported by the GLES library, so they
// are looked up from the driver on first use; callers check support before using them.
bool ccGLSupportsVertexArrays();
void ccGLGenVertexArrays(GLsizei n, GLuint* arrays);
void ccGLDeleteVertexArrays(GLsizei n, const GLuint* arrays);
void ccGLBindVertexArray(GLuint array);

// True when the current context lists the extension by its exact name.
bool ccGLHasExtension(const char* name);

// Prints "OpenGL error 0x%04X in %s %d" when GL reports an error; returns whether it did.
bool ccGLPrintError(const char* where, int line);

}  // namespace engine
