#pragma once

#include "engine/cocoa/CCObject.h"
#include "engine/platform/CCGL.h"

namespace engine {

// Loader of ETC texture files (".pkm"). No ETC decoder exists on this platform, so it never
// loads and never owns a GL texture.
class CCTextureETC : public CCObject {
public:
    CCTextureETC() = default;
    ~CCTextureETC() override = default;

    // Always false; nothing is read.
    bool initWithFile(const char* file);

    GLuint getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }

private:
    GLuint m_uName = 0;
    unsigned int m_uWidth = 0;
    unsigned int m_uHeight = 0;
};

}  // namespace engine
