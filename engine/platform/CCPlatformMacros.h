#pragma once

#include <cassert>

#include "engine/platform/CCCommon.h"

// Asserts guard programming errors only; failures of outside input are returned as values.
#define CCAssert(cond, msg) assert((cond) && (msg))

// A caller error that would touch memory out of bounds or through null: asserted in Debug
// builds, and refused in every build with one log line ("Class::method(): message") and the
// function's failure value, so a Release build never reads or writes where it must not.
#define CC_REFUSE_UNLESS(cond, where, msg, failValue) \
    do {                                              \
        if (!(cond)) {                                \
            ::engine::CCLog("%s(): %s", where, msg);  \
            CCAssert(cond, msg);                      \
            return failValue;                         \
        }                                             \
    } while (0)
#define CC_REFUSE_UNLESS_VOID(cond, where, msg)      \
    do {                                             \
        if (!(cond)) {                               \
            ::engine::CCLog("%s(): %s", where, msg); \
            CCAssert(cond, msg);                     \
            return;                                  \
        }                                            \
    } while (0)

#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
#define CC_SAFE_DELETE_ARRAY(p) \
    do {                        \
        delete[](p);            \
        (p) = nullptr;          \
    } while (0)
#define CC_SAFE_FREE(p)    \
    do {                   \
        if (p) {           \
            free(p);       \
            (p) = nullptr; \
        }                  \
    } while (0)
#define CC_SAFE_RELEASE(p)     \
    do {                       \
        if (p) (p)->release(); \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p) \
    do {                        \
        if (p) {                \
            (p)->release();     \
            (p) = nullptr;      \
        }                       \
    } while (0)
#define CC_SAFE_RETAIN(p)     \
    do {                      \
        if (p) (p)->retain(); \
    } while (0)
#define CC_BREAK_IF(cond) \
    if (cond) break
