// Control scripts (--script FILE): any text gives events or a refusal naming the line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/ControlScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    razorbill::ControlScript& script = razorbill::ControlScript::shared();
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!script.parse(text, "fuzz.script", &error) && error.rfind("fuzz.script", 0) != 0) {
        std::fprintf(stderr, "a refused script gave no line: %s\n", error.c_str());
        std::abort();
    }
    script.clear();
    return 0;
}
