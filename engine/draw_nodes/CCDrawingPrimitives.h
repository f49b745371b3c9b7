#pragma once

namespace engine {

class CCGLProgram;

// The immediate-mode drawing primitives keep only their clean-up here: nothing in the game
// draws lines, points or polygons without nodes.

// Releases the primitives' shader program, if any, and marks them uninitialised. Safe to
// call any number of times.
void ccDrawFree();

// Whether the primitives hold their shader program (never, unless something gave them one).
bool ccDrawIsInitialized();
// Gives the primitives a program (retained) and marks them initialised; null clears them.
void ccDrawSetProgram(CCGLProgram* program);

}  // namespace engine
