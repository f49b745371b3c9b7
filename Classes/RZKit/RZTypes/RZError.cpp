/*
 * Builds autoreleased errors that own one reference to their user-info dictionary from constructor
 * to destructor, and reads the message out of that dictionary on request.
 */
#include "RZKit/RZTypes/RZError.h"

#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"

namespace razorbill {

const char* const RZLocalizedDescriptionKey = "RZLocalizedDescriptionKey";

RZError::RZError(const char* domain, int code, engine::CCDictionary* userInfo)
    : m_code(code), m_domain(domain ? domain : ""), m_userInfo(userInfo) {
    CCAssert(userInfo != nullptr, "RZError needs a user-info dictionary");
    CC_SAFE_RETAIN(m_userInfo);
}

RZError::~RZError() { CC_SAFE_RELEASE(m_userInfo); }

RZError* RZError::create(const char* domain, int code, engine::CCDictionary* userInfo) {
    RZError* error = new RZError(domain, code, userInfo);
    error->autorelease();
    return error;
}

std::string RZError::getLocalizedDescription() const {
    if (!m_userInfo) return std::string();
    // A value that is not a CCString counts as no message. The text is copied by its length, so a
    // zero byte inside does not cut it short.
    auto* text = dynamic_cast<engine::CCString*>(m_userInfo->objectForKey(RZLocalizedDescriptionKey));
    return text ? std::string(text->getCString(), text->length()) : std::string();
}

}  // namespace razorbill
