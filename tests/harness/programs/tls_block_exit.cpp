// Loads a library with thread-local data, arranges the heap so that glibc's block for that
// data starts 16 bytes into a page, touches it and exits normally, leaving the leak checker
// to run at exit. Exit code 3: the heap could not be arranged (the check would prove nothing).
// Needs ASAN_OPTIONS with quarantine_size_mb=0:thread_local_quarantine_size_kb=0, so that a
// freed chunk is the next one handed out.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kBlockBytes = 4 * sizeof(long);  // the module's thread-local data
constexpr int kMaxChunks = 100000;
void* s_kept[kMaxChunks];  // reachable, so not leaks

}  // namespace

int main() {
    void* module = dlopen(LF_TLS_BLOCK_MODULE, RTLD_NOW);
    if (!module) {
        std::printf("dlopen: %s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<long* (*)()>(dlsym(module, "tls_block_touch"));
    if (!touch) return 2;

    // Takes chunks of the block's size until one starts 16 bytes into a page, and frees it:
    // glibc's malloc for the block gets it back.
    for (int i = 0; i < kMaxChunks; ++i) {
        void* chunk = std::malloc(kBlockBytes);
        if ((reinterpret_cast<std::uintptr_t>(chunk) & 4095) == 16) {
            std::free(chunk);
            break;
        }
        s_kept[i] = chunk;
    }
    const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(touch());
    std::printf("thread-local block at page offset %u\n", static_cast<unsigned>(block & 4095));
    std::fflush(stdout);
    return (block & 4095) == 16 ? 0 : 3;
}
