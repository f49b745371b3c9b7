// Counts the C heap calls (malloc, calloc, realloc) made on the thread that asks, telling the
// GL driver's own apart from the rest: a frame's draw calls go into Mesa, which allocates for
// itself, while everything else on the main thread is ours (our code, or a library we called).
// It interposes glibc's malloc: include it from exactly one source of a bench program. Under a
// sanitizer, whose runtime owns malloc, nothing is counted.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCH_COUNTS_MALLOC 0
#else
#define BENCH_COUNTS_MALLOC 1
#endif

#include <dlfcn.h>

#include <cstddef>
#include <cstring>

namespace bench_support {

struct MallocCounts {
    long ours = 0;
    long driver = 0;  // made inside the GL driver (Mesa's DRI module, LLVM, EGL/GLES)
};

inline thread_local bool t_countMalloc = false;
inline thread_local bool t_inCounter = false;
inline thread_local MallocCounts t_mallocCounts;

// Starts (or stops) counting the calls made on this thread.
inline void countMallocOnThisThread(bool on) { t_countMalloc = on; }
inline MallocCounts mallocCountsOfThisThread() { return t_mallocCounts; }

inline bool isDriverLibrary(const char* path) {
    return path &&
           (std::strstr(path, "/dri/") || std::strstr(path, "libLLVM") || std::strstr(path, "libgallium") ||
            std::strstr(path, "libglapi") || std::strstr(path, "libEGL") || std::strstr(path, "libGLES"));
}

// Classifies one call by the library its caller lives in.
inline void countMalloc(const void* caller) {
    if (!t_countMalloc || t_inCounter) return;
    t_inCounter = true;  // dladdr may allocate
    Dl_info info{};
    if (dladdr(caller, &info) && isDriverLibrary(info.dli_fname))
        ++t_mallocCounts.driver;
    else
        ++t_mallocCounts.ours;
    t_inCounter = false;
}

}  // namespace bench_support

#if BENCH_COUNTS_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

__attribute__((noinline)) void* malloc(std::size_t size) {
    bench_support::countMalloc(__builtin_return_address(0));
    return __libc_malloc(size);
}
__attribute__((noinline)) void* calloc(std::size_t count, std::size_t size) {
    bench_support::countMalloc(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
__attribute__((noinline)) void* realloc(void* p, std::size_t size) {
    bench_support::countMalloc(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
}
#endif
