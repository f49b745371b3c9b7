#pragma once
// The small matrix and vector library and the GL matrix stacks.

#include "engine/math/TransformUtils.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/math/kmMat4Stack.h"
#include "engine/math/kmUtility.h"
#include "engine/math/kmVec3.h"
#include "engine/math/kmVec4.h"
