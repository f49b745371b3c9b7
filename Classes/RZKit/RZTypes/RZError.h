#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCDictionary;
}

namespace razorbill {

// User-info key of an error's message.
extern const char* const RZLocalizedDescriptionKey;

// A failure with a domain, a code and a user-info dictionary.
class RZError : public engine::CCObject {
public:
    // userInfo must not be null; the error retains it.
    RZError(const char* domain, int code, engine::CCDictionary* userInfo);
    ~RZError() override;

    static RZError* create(const char* domain, int code, engine::CCDictionary* userInfo);

    int getCode() const { return m_code; }
    const std::string& getDomain() const { return m_domain; }
    engine::CCDictionary* getUserInfo() const { return m_userInfo; }
    // The text under RZLocalizedDescriptionKey, or the empty text.
    std::string getLocalizedDescription() const;

private:
    int m_code;
    std::string m_domain;
    engine::CCDictionary* m_userInfo;
};

}  // namespace razorbill
