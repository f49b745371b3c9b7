// Online parameters, as the server answers them or as online-config.plist holds them: any
// bytes give a list of texts or a refusal.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/OnlineParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    OnlineParameters::Values values;
    OnlineParameters::parse(reinterpret_cast<const char*>(data), size, &values);
    fuzz::MemoryFile file(data, size);
    OnlineParameters::readFile(file.path(), &values);
    return 0;
}
