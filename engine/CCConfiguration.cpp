/*
 * Keeps engine settings and GPU capabilities in one dictionary of keyed objects, which the typed
 * getters read with a fallback for a missing or unsuitable entry. The shared object is made on
 * first use and starts with a few engine entries. gatherGPUInfo must run later, with a GL context
 * current; it fills both the dictionary and the plain members behind the inline getters. Until
 * then the capability members hold zero or false and no extension is reported.
 */
#include "engine/CCConfiguration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/cocoa/CCBool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCDouble.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {
// Owns one reference, given up by purgeConfiguration; the next request after that builds a fresh
// object without the earlier settings or GPU data.
CCConfiguration* s_sharedConfiguration = nullptr;

const char* const kEngineVersion = "1.0.0";

// Multisample limits: the APPLE, EXT and ANGLE extensions share one enum, IMG has its own.
constexpr GLenum kMaxSamplesShared = 0x8D57;
constexpr GLenum kMaxSamplesIMG = 0x9135;

// glGetString gives null without a context or for an unknown name.
const char* glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    // Empty text instead of null, so the string objects built from it always get a valid pointer.
    return text ? reinterpret_cast<const char*>(text) : "";
}
}  // namespace

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (!s_sharedConfiguration) {
        // Stored before init runs, so a nested request during init would get this object instead
        // of making another.
        s_sharedConfiguration = new CCConfiguration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void CCConfiguration::purgeConfiguration() { CC_SAFE_RELEASE_NULL(s_sharedConfiguration); }

CCConfiguration::~CCConfiguration() { CC_SAFE_RELEASE(m_pValueDict); }

bool CCConfiguration::init() {
    m_pValueDict = CCDictionary::create();
    // create hands back an autoreleased dictionary; this reference keeps it past the current pool
    // and is released in the destructor.
    m_pValueDict->retain();

    m_pValueDict->setObject(CCString::create(kEngineVersion), "engine.version");
    m_pValueDict->setObject(CCBool::create(false), "engine.compiled_with_profiler");
    m_pValueDict->setObject(CCBool::create(true), "engine.compiled_with_gl_state_cache");
    return true;
}

unsigned int CCConfiguration::maxSamplesQueryFor(const std::string& extensions) {
    // Whole names only: the list is separated by spaces.
    const std::string padded = " " + extensions + " ";
    // With a space on both sides of the name and of the list, the first and last entries match
    // like the rest, while GL_EXT_multisampled_render_to_texture does not match inside
    // GL_EXT_multisampled_render_to_texture2.
    auto has = [&padded](const char* name) {
        return padded.find(std::string(" ") + name + " ") != std::string::npos;
    };
    // Checked before IMG, so a driver listing both kinds is asked with the shared enum.
    if (has("GL_APPLE_framebuffer_multisample") || has("GL_EXT_multisampled_render_to_texture") ||
        has("GL_ANGLE_framebuffer_multisample")) {
        return kMaxSamplesShared;
    }
    if (has("GL_IMG_multisampled_render_to_texture")) return kMaxSamplesIMG;
    return 0;
}

bool CCConfiguration::checkForGLExtension(const std::string& searchName) const {
    // A plain substring test: a name also matches any longer extension that contains it.
    return m_bGlExtensionsRead && m_sGlExtensions.find(searchName) != std::string::npos;
}

// May run again for a new context: it overwrites the entries and members of the previous one. The
// extension list has to be read before the checks further down, which search the stored copy.
void CCConfiguration::gatherGPUInfo() {
    m_pValueDict->setObject(CCString::create(glText(GL_VENDOR)), "gl.vendor");
    m_pValueDict->setObject(CCString::create(glText(GL_RENDERER)), "gl.renderer");
    m_pValueDict->setObject(CCString::create(glText(GL_VERSION)), "gl.version");

    // Copied: the pointer GL hands out dies with its context.
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // Tells a list that could not be read from one that was read, so checkForGLExtension answers
    // false without a context.
    m_bGlExtensionsRead = extensions != nullptr;
    m_sGlExtensions = extensions ? reinterpret_cast<const char*>(extensions) : "";

    // The limit goes into the member first and is then copied into the dictionary; a change here
    // must keep both in step.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    m_pValueDict->setObject(CCInteger::create(m_nMaxTextureSize), "gl.max_texture_size");

    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_nMaxTextureUnits);
    m_pValueDict->setObject(CCInteger::create(m_nMaxTextureUnits), "gl.max_texture_units");

    // Reset first, because the query is skipped when no extension defines the limit and an earlier
    // context's value would otherwise remain.
    m_nMaxSamplesAllowed = 0;
    if (const GLenum query = maxSamplesQueryFor(m_sGlExtensions)) glGetIntegerv(query, &m_nMaxSamplesAllowed);
    m_pValueDict->setObject(CCInteger::create(m_nMaxSamplesAllowed), "gl.max_samples_allowed");

    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    m_pValueDict->setObject(CCBool::create(m_bSupportsPVRTC), "gl.supports_PVRTC");

    // Set without asking GL, so it is true after any gathering.
    m_bSupportsNPOT = true;
    m_pValueDict->setObject(CCBool::create(m_bSupportsNPOT), "gl.supports_NPOT");

    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_pValueDict->setObject(CCBool::create(m_bSupportsBGRA8888), "gl.supports_BGRA8888");

    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    m_pValueDict->setObject(CCBool::create(m_bSupportsDiscardFramebuffer), "gl.supports_discard_framebuffer");

    // Searched without its vendor prefix, so GL_OES_vertex_array_object matches, as does the same
    // name under another prefix.
    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
    m_pValueDict->setObject(CCBool::create(m_bSupportsShareableVAO), "gl.supports_vertex_array_object");

    m_bSupportsElementIndexUint = checkForGLExtension("GL_OES_element_index_uint");
    m_pValueDict->setObject(CCBool::create(m_bSupportsElementIndexUint), "gl.supports_element_index_uint");
}

CCObject* CCConfiguration::getObject(const char* key) const { return m_pValueDict->objectForKey(key); }

// Changes only the dictionary: setting "gl.max_texture_size" here does not alter what
// getMaxTextureSize returns.
void CCConfiguration::setObject(const char* key, CCObject* value) { m_pValueDict->setObject(value, key); }

const char* CCConfiguration::getCString(const char* key, const char* defaultValue) const {
    // A missing entry is null and dynamic_cast of null is null, so it takes the same way to the
    // default as an entry of another type. The returned pointer belongs to the entry and should
    // not be kept beyond it.
    if (CCString* text = dynamic_cast<CCString*>(getObject(key))) return text->getCString();
    return defaultValue;
}

// The type of the entry decides, not its content: a CCInteger 1 is neither a CCBool nor a CCString
// and gives the default.
bool CCConfiguration::getBool(const char* key, bool defaultValue) const {
    CCObject* value = getObject(key);
    if (CCBool* boolean = dynamic_cast<CCBool*>(value)) return boolean->getValue();
    if (CCString* text = dynamic_cast<CCString*>(value)) return text->boolValue();
    return defaultValue;
}

// Types are tried in turn, so a CCInteger 60 comes back as 60.0, while a CCBool entry gives the
// default.
double CCConfiguration::getNumber(const char* key, double defaultValue) const {
    CCObject* value = getObject(key);
    if (CCDouble* number = dynamic_cast<CCDouble*>(value)) return number->getValue();
    if (CCInteger* number = dynamic_cast<CCInteger*>(value)) return number->getValue();
    if (CCString* text = dynamic_cast<CCString*>(value)) return text->doubleValue();
    return defaultValue;
}

}  // namespace engine
