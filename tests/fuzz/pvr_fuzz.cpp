// PVR textures, versions 2 and 3: any bytes either fail to unpack or give a table of levels
// that all lie inside the bytes. Reading and checking needs no GL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/textures/CCTexturePVR.h"

using engine::CCTexturePVR;

namespace {

// Called only after an unpack reported success, so no levels, too many of them or a missing pixel
// format is a failure here.
void checkLevels(const CCTexturePVR& pvr, const unsigned char* data, size_t size) {
    if (pvr.getNumberOfMipmaps() < 1 || pvr.getNumberOfMipmaps() > engine::CC_PVRMIPMAP_MAX ||
        !pvr.getPixelFormatInfo()) {
        std::fprintf(stderr, "unpacked with %u levels\n", pvr.getNumberOfMipmaps());
        std::abort();
    }
    for (unsigned int level = 0; level < pvr.getNumberOfMipmaps(); ++level) {
        const engine::ccPVRMipmap& mipmap = pvr.getMipmap(level);
        // The order matters: once the address is known to lie between data and data + size, the
        // subtraction cannot go negative and wrap in the cast. With 100 bytes, a level at offset
        // 90 may have length 10 but not 11.
        if (mipmap.address < data || mipmap.address > data + size ||
            mipmap.len > static_cast<size_t>(data + size - mipmap.address)) {
            std::fprintf(stderr, "level %u lies outside the file\n", level);
            std::abort();
        }
        // Being volatile, the sum keeps the compiler from dropping the reads, so a sanitizer sees
        // every byte touched.
        volatile unsigned char sum = 0;
        for (unsigned int i = 0; i < mipmap.len; ++i)
            sum = static_cast<unsigned char>(sum + mipmap.address[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const unsigned char* begin = bytes.empty() ? nullptr : bytes.data();
    const auto length = static_cast<unsigned int>(bytes.size());
    {
        // Each version's reader starts from a fresh object, so nothing left by the first attempt
        // reaches the second.
        CCTexturePVR pvr;
        if (pvr.unpackPVRv2Data(begin, length)) checkLevels(pvr, begin, bytes.size());
    }
    {
        CCTexturePVR pvr;
        if (pvr.unpackPVRv3Data(begin, length)) checkLevels(pvr, begin, bytes.size());
    }
    return 0;
}
