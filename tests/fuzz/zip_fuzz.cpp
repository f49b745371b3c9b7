// Texture wrappers: gzip files and CCZ archives (plain and enciphered) of any bytes unpack
// to a buffer of the length answered, or fail with no buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/support/zip_support/ZipUtils.h"
#include "fuzz_support.h"

using engine::ZipUtils;

namespace {

void checkResult(const char* what, int length, unsigned char* out) {
    if ((length < 0) != (out == nullptr) || length > static_cast<int>(ZipUtils::kMaxInflatedLength)) {
        std::fprintf(stderr, "%s answered %d with %s buffer\n", what, length, out ? "a" : "no");
        std::abort();
    }
    if (out) {
        // The whole answered length is ours to read.
        volatile unsigned char sum = 0;
        for (int i = 0; i < length; ++i) sum = static_cast<unsigned char>(sum + out[i]);
        std::free(out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZipUtils::ccSetPvrEncryptionKey(0x12345678u, 0x9abcdef0u, 0x0fedcba9u, 0x87654321u);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The buffer form deciphers in place: it gets its own copy.
    std::vector<unsigned char> copy(data, data + size);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int length = ZipUtils::ccInflateCCZBuffer(copy.empty() ? nullptr : copy.data(), copy.size(), &out);
    checkResult("ccInflateCCZBuffer", length, out);

    fuzz::MemoryFile file(data, size);
    out = reinterpret_cast<unsigned char*>(1);
    length = ZipUtils::ccInflateGZipFile(file.path().c_str(), &out);
    checkResult("ccInflateGZipFile", length, out);
    return 0;
}
