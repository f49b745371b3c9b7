// JSON reader: any bytes give a tree or a clean failure. What it reads, the writer writes,
// and that text reads back to a tree the writer writes the same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RZKit/RZJson/RZJSON.h"
#include "engine/cocoa/CCObject.h"
#include "fuzz_support.h"

using razorbill::RZJsonParser;
using razorbill::RZJsonWriter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    const char* text = reinterpret_cast<const char*>(data);
    for (unsigned int maxDepth : {RZJsonParser::kDefaultMaxDepth, 0u}) {
        RZJsonParser* parser = RZJsonParser::create();
        parser->setMaxDepth(maxDepth);
        engine::CCObject* tree = parser->objectWithBytes(text, size);
        if (!tree) continue;

        RZJsonWriter* writer = RZJsonWriter::create();
        writer->setMaxDepth(maxDepth);
        std::string written;
        if (!writer->writeObject(tree, &written)) continue;  // e.g. a number too large to be finite
        engine::CCObject* again = parser->objectWithBytes(written.data(), written.size());
        if (!again) {
            std::fprintf(stderr, "written JSON does not read back: %s\n", written.c_str());
            std::abort();
        }
        std::string rewritten;
        if (!writer->writeObject(again, &rewritten) || rewritten != written) {
            std::fprintf(stderr, "JSON changed on a second round:\n%s\n%s\n", written.c_str(),
                         rewritten.c_str());
            std::abort();
        }
        writer->setHumanReadable(true);
        std::string readable;
        writer->writeObject(tree, &readable);
    }
    return 0;
}
