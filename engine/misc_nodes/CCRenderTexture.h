#pragma once

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCGL.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

class CCImage;
class CCSprite;

// A node that owns an off-screen framebuffer with a texture as its colour target: whatever
// is drawn between begin and end lands in the texture, which newCCImage reads back. As a node
// it shows the texture through an inner sprite.
class CCRenderTexture : public CCNode {
public:
    CCRenderTexture();
    ~CCRenderTexture() override;

    // Sizes in points; null when the framebuffer cannot be made.
    static CCRenderTexture* create(int width, int height, CCTexture2DPixelFormat format,
                                   GLuint depthStencilFormat);
    static CCRenderTexture* create(int width, int height, CCTexture2DPixelFormat format);
    static CCRenderTexture* create(int width, int height);

    // A depth-stencil format of 0 means none. False, with the GL bindings as they were, when
    // the size is not positive, memory runs out or GL cannot complete the framebuffer.
    bool initWithWidthAndHeight(int width, int height, CCTexture2DPixelFormat format,
                                GLuint depthStencilFormat = 0);

    // Drawing between these two lands in the texture. They pair and do not nest.
    void begin();
    // begin, then clear the texture to the colour.
    void beginWithClear(float r, float g, float b, float a);
    void end();

    // The texture's content as a new image owned by the caller; null without a texture.
    // With flip the image's first row is the top of the picture.
    CCImage* newCCImage(bool flipImage = true);

    virtual CCSprite* getSprite() { return m_pSprite; }
    virtual void setSprite(CCSprite* sprite);

    void visit() override;
    // Draws the children into the texture, only with auto draw on.
    void draw() override;

    unsigned int getClearFlags() const { return m_uClearFlags; }
    void setClearFlags(unsigned int clearFlags) { m_uClearFlags = clearFlags; }
    const ccColor4F& getClearColor() const { return m_sClearColor; }
    void setClearColor(const ccColor4F& clearColor) { m_sClearColor = clearColor; }
    float getClearDepth() const { return m_fClearDepth; }
    void setClearDepth(float clearDepth) { m_fClearDepth = clearDepth; }
    int getClearStencil() const { return m_nClearStencil; }
    void setClearStencil(int clearStencil) { m_nClearStencil = clearStencil; }
    bool isAutoDraw() const { return m_bAutoDraw; }
    void setAutoDraw(bool autoDraw) { m_bAutoDraw = autoDraw; }

    GLuint getFramebuffer() const { return m_uFBO; }
    CCTexture2D* getTexture() const { return m_pTexture; }

private:
    CCSprite* m_pSprite = nullptr;
    GLuint m_uFBO = 0;
    GLuint m_uDepthRenderBufffer = 0;
    GLint m_nOldFBO = 0;
    CCTexture2D* m_pTexture = nullptr;      // held through the sprite
    CCTexture2D* m_pTextureCopy = nullptr;  // only on GPUs that need it
    CCTexture2DPixelFormat m_ePixelFormat = kCCTexture2DPixelFormat_RGBA8888;
    unsigned int m_uClearFlags = 0;
    ccColor4F m_sClearColor = {0, 0, 0, 0};
    float m_fClearDepth = 0.f;
    int m_nClearStencil = 0;
    bool m_bAutoDraw = false;
};

}  // namespace engine
