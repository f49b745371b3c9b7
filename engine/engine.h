#pragma once
// Umbrella header of the engine.

#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCObject.h"
#include "math/kmMath.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
