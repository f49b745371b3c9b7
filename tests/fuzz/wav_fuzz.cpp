// Sound files: WAV bytes of any kind decode to PCM or fail cleanly, whole and streamed.
#include <cstddef>
#include <cstdint>

#include "audio_fuzz.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MemoryFile file(data, size, "wav");
    fuzz::decodeSoundFile(file.path().c_str());
    return 0;
}
