// Property lists, XML and binary: any bytes give engine containers or null; a dictionary
// read is written as XML and reads back with the same entries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCPlistSupport.h"
#include "fuzz_support.h"

namespace {

// The file a dictionary is written to and read back from.
fuzz::ScratchPath g_roundTrip;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    g_roundTrip.own(std::string(tmp && *tmp ? tmp : "/tmp") + "/plist_fuzz_" + std::to_string(::getpid()) +
                    ".plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    engine::CCObject* object = engine::ccObjectFromPlistData(reinterpret_cast<const char*>(data), size);
    if (!object) return 0;
    object->autorelease();

    // The same bytes read as a file through the file utilities.
    fuzz::MemoryFile file(data, size);
    engine::CCDictionary::createWithContentsOfFile(file.path().c_str());

    auto* dictionary = dynamic_cast<engine::CCDictionary*>(object);
    if (!dictionary || !dictionary->writeToFile(g_roundTrip.path().c_str())) return 0;
    engine::CCDictionary* again = engine::CCDictionary::createWithContentsOfFile(g_roundTrip.path().c_str());
    if (!again || again->count() != dictionary->count()) {
        std::fprintf(stderr, "a dictionary written as XML reads back as %s\n",
                     again ? "another number of entries" : "nothing");
        std::abort();
    }
    return 0;
}
