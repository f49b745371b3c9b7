/*
 * Squares scalars, converts degrees to radians and passes the matrix library's fatal errors to the
 * platform layer.
 */
#include "engine/math/kmUtility.h"

#include <cstdlib>

#include "engine/platform/CCCommon.h"

namespace engine {

kmScalar kmSQR(kmScalar s) { return s * s; }

kmScalar kmDegreesToRadians(kmScalar degrees) { return degrees * kmPIOver180; }

void kmFatal(const char* message) { CCFatal("%s", message); }

}  // namespace engine
