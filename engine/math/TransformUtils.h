#pragma once

#include "engine/cocoa/CCAffineTransform.h"

namespace engine {

// Writes t as a column-major 4x4 matrix (z untouched: element 10 and 15 are 1).
void CGAffineToGL(const CCAffineTransform* t, float* m);

}  // namespace engine
