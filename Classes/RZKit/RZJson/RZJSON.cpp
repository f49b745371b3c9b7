/*
 * Passes its JSON calls on to an owned reader or writer and, when that gives null, takes over its
 * error trace, so a caller asks one object for errors whichever side failed. A call that succeeds
 * leaves an earlier trace in place: success shows in the result, not in the trace.
 */
#include "RZKit/RZJson/RZJSON.h"

#include "RZKit/RZTypes/RZError.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCString.h"

namespace razorbill {

RZJSON::RZJSON() : m_parser(new RZJsonParser()), m_writer(new RZJsonWriter()) {}

RZJSON::~RZJSON() {
    m_parser->release();
    m_writer->release();
}

RZJSON* RZJSON::create() {
    auto* json = new RZJSON();
    json->autorelease();
    return json;
}

engine::CCObject* RZJSON::objectWithString(const char* text) {
    engine::CCObject* result = m_parser->objectWithString(text);
    // The array is shared, not copied; the reader drops its own reference at its next read and
    // starts a new array.
    if (!result) setErrorTrace(m_parser->errorTrace());
    return result;
}

engine::CCObject* RZJSON::objectWithBytes(const char* bytes, size_t length) {
    engine::CCObject* result = m_parser->objectWithBytes(bytes, length);
    if (!result) setErrorTrace(m_parser->errorTrace());
    return result;
}

engine::CCString* RZJSON::stringWithObject(engine::CCObject* object) {
    engine::CCString* result = m_writer->stringWithObject(object);
    if (!result) setErrorTrace(m_writer->errorTrace());
    return result;
}

engine::CCString* RZJSON::stringWithObject(engine::CCObject* object, RZError** error) {
    engine::CCString* result = stringWithObject(object);
    if (!result && error) {
        // Errors run from innermost to outermost, so the last one is the outermost. It is not
        // retained here and stays owned by the trace.
        engine::CCArray* trace = errorTrace();
        *error = trace ? static_cast<RZError*>(trace->lastObject()) : nullptr;
    }
    return result;
}

bool RZJSON::humanReadable() const { return m_writer->humanReadable(); }

void RZJSON::setHumanReadable(bool humanReadable) { m_writer->setHumanReadable(humanReadable); }

}  // namespace razorbill
