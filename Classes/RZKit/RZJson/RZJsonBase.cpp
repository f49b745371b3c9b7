/*
 * Keeps the list of errors that the JSON reader and writer fill. The array is made with the first
 * error and dropped on clearing, so a null trace means that nothing failed.
 */
#include "RZKit/RZJson/RZJsonBase.h"

#include "RZKit/RZTypes/RZError.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"

namespace razorbill {

const char* const RZJsonErrorDomain = "RZJsonErrorDomain";

RZJsonBase::RZJsonBase() = default;

RZJsonBase::~RZJsonBase() { CC_SAFE_RELEASE(m_errorTrace); }

void RZJsonBase::clearErrorTrace() { CC_SAFE_RELEASE_NULL(m_errorTrace); }

void RZJsonBase::setErrorTrace(engine::CCArray* trace) {
    if (trace == m_errorTrace) return;
    // Null is accepted here and simply leaves no trace.
    CC_SAFE_RETAIN(trace);
    CC_SAFE_RELEASE(m_errorTrace);
    m_errorTrace = trace;
}

void RZJsonBase::addError(int code, const std::string& message) {
    // Each object made here is released once its new holder has it, so the trace ends up owning
    // the error and, through it, the text.
    auto* userInfo = new engine::CCDictionary();
    auto* text = new engine::CCString(message);
    userInfo->setObject(text, RZLocalizedDescriptionKey);
    text->release();
    auto* error = new RZError(RZJsonErrorDomain, code, userInfo);
    userInfo->release();
    if (!m_errorTrace) {
        m_errorTrace = new engine::CCArray();
    }
    m_errorTrace->addObject(error);
    error->release();
}

void RZJsonBase::addError(int code, const char* message) {
    addError(code, std::string(message ? message : ""));
}

}  // namespace razorbill
