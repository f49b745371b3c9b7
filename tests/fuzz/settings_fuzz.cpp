// Operator settings and bundle facts (Settings.plist, Info.plist): a file of any bytes is read
// into texts or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "BundleSettings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    fuzz::MemoryFile file(data, size);
    std::map<std::string, std::string> values;
    std::string error;
    if (!razorbill::readSettingsFile(file.path(), &values, &error) && error.empty()) {
        std::fprintf(stderr, "a refused settings file gave no reason\n");
        std::abort();
    }
    razorbill::BundleInfo info;
    error.clear();
    if (!razorbill::BundleInfo::read(file.path(), &info, &error) && error.empty()) {
        std::fprintf(stderr, "a refused bundle file gave no reason\n");
        std::abort();
    }
    return 0;
}
