#pragma once

namespace engine {

typedef float kmScalar;
typedef unsigned int kmGLEnum;

// The 4x4 library's own degree conversion; nodes use a longer constant of their own.
constexpr kmScalar kmPIOver180 = 0.017453f;
constexpr kmScalar kmEpsilon = 1.0f / 64.0f;

kmScalar kmSQR(kmScalar s);
kmScalar kmDegreesToRadians(kmScalar degrees);

// Programming errors of the matrix library stop the process with a message.
[[noreturn]] void kmFatal(const char* message);

}  // namespace engine
