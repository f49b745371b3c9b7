#pragma once

#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {

class CCDictionary;

// Engine settings and the GPU's capabilities, answered as typed lookups with defaults.
class CCConfiguration : public CCObject {
public:
    static CCConfiguration* sharedConfiguration();
    static void purgeConfiguration();

    CCConfiguration() = default;
    ~CCConfiguration() override;

    bool init();

    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    int getMaxTextureUnits() const { return m_nMaxTextureUnits; }
    int getMaxSamplesAllowed() const { return m_nMaxSamplesAllowed; }
    bool supportsNPOT() const { return m_bSupportsNPOT; }
    bool supportsPVRTC() const { return m_bSupportsPVRTC; }
    bool supportsBGRA8888() const { return m_bSupportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return m_bSupportsShareableVAO; }
    // 32-bit element indices (GL_UNSIGNED_INT in glDrawElements).
    bool supportsElementIndexUint() const { return m_bSupportsElementIndexUint; }

    // True once the extension string was read and holds the name as a substring.
    bool checkForGLExtension(const std::string& searchName) const;

    // Reads the GPU's strings, limits and extensions; needs the current GL context.
    void gatherGPUInfo();
    // The GL name under which an extension in the list defines the multisample limit, or 0
    // when none does (asking GL for an undefined name is an error and leaves the value unset).
    static unsigned int maxSamplesQueryFor(const std::string& extensions);
    void dumpInfo() const {}

    // The text of a CCString entry, else the default.
    const char* getCString(const char* key, const char* defaultValue = nullptr) const;
    // A CCBool entry, or the truth value of a CCString entry, else the default.
    bool getBool(const char* key, bool defaultValue = false) const;
    // A CCDouble or CCInteger entry, or the value of a CCString entry, else the default.
    double getNumber(const char* key, double defaultValue = 0.0) const;
    CCObject* getObject(const char* key) const;
    void setObject(const char* key, CCObject* value);

private:
    int m_nMaxTextureSize = 0;
    int m_nMaxModelviewStackDepth = 0;
    bool m_bSupportsPVRTC = false;
    bool m_bSupportsNPOT = false;
    bool m_bSupportsBGRA8888 = false;
    bool m_bSupportsDiscardFramebuffer = false;
    bool m_bSupportsShareableVAO = false;
    bool m_bSupportsElementIndexUint = false;
    int m_nMaxSamplesAllowed = 0;
    int m_nMaxTextureUnits = 0;
    // Our own copy: GL's pointer is only good while its context lives.
    std::string m_sGlExtensions;
    bool m_bGlExtensionsRead = false;
    CCDictionary* m_pValueDict = nullptr;
};

}  // namespace engine
