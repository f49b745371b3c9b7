#pragma once
// The small matrix and vector library and the GL matrix stacks.

#include "math/kmGLMatrix.h"
#include "math/kmMat4.h"
#include "math/kmMat4Stack.h"
#include "math/kmUtility.h"
#include "math/kmVec3.h"
#include "math/kmVec4.h"
#include "math/TransformUtils.h"
