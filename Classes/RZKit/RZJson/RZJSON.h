#pragma once

#include <cstddef>

#include "RZKit/RZJson/RZJsonParser.h"
#include "RZKit/RZJson/RZJsonWriter.h"

namespace razorbill {

class RZError;

// The JSON facade: one reader and one writer; its trace holds the errors of the last
// failed call.
class RZJSON : public RZJsonBase, public RZJsonParserInterface, public RZJsonWriterInterface {
public:
    RZJSON();
    ~RZJSON() override;

    static RZJSON* create();

    engine::CCObject* objectWithString(const char* text) override;
    engine::CCObject* objectWithBytes(const char* bytes, size_t length);
    engine::CCString* stringWithObject(engine::CCObject* object) override;
    // On failure *error receives the last error of the trace; on success it is untouched.
    engine::CCString* stringWithObject(engine::CCObject* object, RZError** error);
    bool humanReadable() const override;
    void setHumanReadable(bool humanReadable) override;

    RZJsonParser* getParser() const { return m_parser; }
    RZJsonWriter* getWriter() const { return m_writer; }

private:
    RZJsonParser* m_parser;
    RZJsonWriter* m_writer;
};

}  // namespace razorbill
