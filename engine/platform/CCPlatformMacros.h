#pragma once

#include <cassert>

// Asserts guard programming errors only; failures of outside input are returned as values.
#define CCAssert(cond, msg) assert((cond) && (msg))

#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = nullptr;    \
    } while (0)
#define CC_SAFE_DELETE_ARRAY(p) \
    do {                        \
        delete[] (p);           \
        (p) = nullptr;          \
    } while (0)
#define CC_SAFE_FREE(p)  \
    do {                 \
        if (p) {         \
            free(p);     \
            (p) = nullptr; \
        }                \
    } while (0)
#define CC_SAFE_RELEASE(p)           \
    do {                             \
        if (p) (p)->release();       \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p)      \
    do {                             \
        if (p) {                     \
            (p)->release();          \
            (p) = nullptr;           \
        }                            \
    } while (0)
#define CC_SAFE_RETAIN(p)            \
    do {                             \
        if (p) (p)->retain();        \
    } while (0)
#define CC_BREAK_IF(cond) \
    if (cond) break
