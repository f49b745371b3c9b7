/*
 * Renders a node subtree or caller drawing into a texture through its own framebuffer, and shows
 * the result with an inner sprite. Initialisation builds the texture, framebuffer and optional
 * depth buffer, then hands the texture's reference to the sprite. The begin and end calls bracket
 * drawing: begin saves the matrices and the bound framebuffer, end puts them back. Reading pixels
 * and auto draw both run inside their own such pair, so neither may be used while another is open.
 */
#include "engine/misc_nodes/CCRenderTexture.h"

#include <cstdlib>
#include <cstring>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCArray.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {

namespace {

// Smallest power of two not below the value: 300 gives 512, 256 stays 256, and 0 or 1 gives 1.
unsigned int nextPOT(unsigned int value) {
    unsigned int pot = 1;
    while (pot < value) pot <<= 1;
    return pot;
}

}  // namespace

CCRenderTexture::CCRenderTexture() = default;

// The texture itself is not released here: after a successful init its reference belongs to the
// sprite. GL names of 0 mean nothing was made, which is also the state a failed init leaves
// behind.
CCRenderTexture::~CCRenderTexture() {
    CC_SAFE_RELEASE(m_pSprite);
    CC_SAFE_RELEASE(m_pTextureCopy);
    if (m_uFBO != 0) glDeleteFramebuffers(1, &m_uFBO);
    if (m_uDepthRenderBufffer != 0) glDeleteRenderbuffers(1, &m_uDepthRenderBufffer);
}

CCRenderTexture* CCRenderTexture::create(int width, int height, CCTexture2DPixelFormat format,
                                         GLuint depthStencilFormat) {
    CCRenderTexture* texture = new CCRenderTexture();
    if (!texture->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        // The object still has the single reference from new, so this destroys it; autorelease is
        // reached only on success.
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

CCRenderTexture* CCRenderTexture::create(int width, int height, CCTexture2DPixelFormat format) {
    return create(width, height, format, 0);
}

CCRenderTexture* CCRenderTexture::create(int width, int height) {
    return create(width, height, kCCTexture2DPixelFormat_RGBA8888, 0);
}

void CCRenderTexture::setSprite(CCSprite* sprite) {
    // Retaining before releasing keeps the sprite alive when the same one is set again and this
    // node holds its last reference.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
}

bool CCRenderTexture::initWithWidthAndHeight(int width, int height, CCTexture2DPixelFormat format,
                                             GLuint depthStencilFormat) {
    // Checked before the casts to unsigned below, where a negative size would have no defined
    // value.
    if (width <= 0 || height <= 0) return false;
    if (!CCNode::init()) return false;

    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float scaledWidth = static_cast<float>(width) * scale;
    const float scaledHeight = static_cast<float>(height) * scale;
    unsigned int pixelsWide = static_cast<unsigned int>(scaledWidth);
    unsigned int pixelsHigh = static_cast<unsigned int>(scaledHeight);
    // A positive size can still truncate to nothing: width 1 at scale 0.5 gives 0 pixels.
    if (pixelsWide == 0 || pixelsHigh == 0) return false;
    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    if (!configuration->supportsNPOT()) {
        // Only the storage grows. A 300 by 200 request gets a 512 by 256 texture, while the
        // content size passed to it stays 300 by 200.
        pixelsWide = nextPOT(pixelsWide);
        pixelsHigh = nextPOT(pixelsHigh);
    }

    // Both bindings are read before anything is bound, because undo and the success path restore
    // them from these values.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    // Zeroed pixels make the texture start transparent black rather than with undefined content.
    // Four bytes a pixel is what RGBA8888 needs. Nothing is bound or created yet, so a failure
    // here can return without undo.
    void* zeros = std::calloc(static_cast<size_t>(pixelsWide) * pixelsHigh, 4);
    if (zeros == nullptr) return false;

    // Everything made here is undone when the framebuffer cannot be completed.
    auto undo = [&]() {
        // Names and pointers are cleared after deletion because create releases the object after a
        // failed init, and the destructor would otherwise delete them a second time.
        if (m_uFBO != 0) glDeleteFramebuffers(1, &m_uFBO);
        if (m_uDepthRenderBufffer != 0) glDeleteRenderbuffers(1, &m_uDepthRenderBufffer);
        m_uFBO = 0;
        m_uDepthRenderBufffer = 0;
        CC_SAFE_RELEASE_NULL(m_pTexture);
        CC_SAFE_RELEASE_NULL(m_pTextureCopy);
        // Deleting a bound object resets its binding to 0, so the earlier bindings are restored
        // after the deletions.
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
        std::free(zeros);
    };

    const CCSize contentSize(scaledWidth, scaledHeight);
    m_pTexture = new CCTexture2D();
    if (!m_pTexture->initWithData(zeros, format, pixelsWide, pixelsHigh, contentSize)) {
        undo();
        return false;
    }
    // The second texture matches the first in size and format, so begin can attach either one to
    // the same framebuffer.
    if (configuration->checkForGLExtension("GL_QCOM")) {
        m_pTextureCopy = new CCTexture2D();
        if (!m_pTextureCopy->initWithData(zeros, format, pixelsWide, pixelsHigh, contentSize)) {
            undo();
            return false;
        }
    }

    glGenFramebuffers(1, &m_uFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);

    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &m_uDepthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthRenderBufffer);
        // The storage takes the texture's full pixel size, padding included, since OpenGL ES 2
        // wants all attachments of a framebuffer to have equal dimensions.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(pixelsWide),
                              static_cast<GLsizei>(pixelsHigh));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m_uDepthRenderBufffer);
        // A packed format keeps depth and stencil in one buffer, so the same renderbuffer is
        // attached at both points.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_uDepthRenderBufffer);
        }
    }

    // A format GL cannot render into, a size beyond its limits or a bad depth format leave
    // the framebuffer incomplete: drawing into it would silently do nothing.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        undo();
        return false;
    }

    m_ePixelFormat = format;
    m_pTexture->setAliasTexParameters();

    setSprite(CCSprite::createWithTexture(m_pTexture));
    // Tested before the release below: on this path the texture still has its own reference, which
    // undo drops.
    if (m_pSprite == nullptr) {
        undo();
        return false;
    }
    m_pTexture->release();  // the sprite holds it now
    // GL stores the bottom row first, so the picture would appear upside down without the mirrored
    // scale.
    m_pSprite->setScaleY(-1);
    // The source factor of one treats the texture's colours as already multiplied by their alpha;
    // multiplying again would darken translucent edges.
    m_pSprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
    m_bAutoDraw = false;
    // The sprite is an ordinary child as well as a field, which is why draw has to pick it out of
    // the child list.
    addChild(m_pSprite);
    std::free(zeros);
    return true;
}

// Pushes one matrix on each stack, which end pops; an unpaired call leaves the stacks out of
// balance.
void CCRenderTexture::begin() {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();

    CCDirector* director = CCDirector::sharedDirector();
    // Runs after the pushes, so whatever it changes in the current matrices is undone by end.
    director->setProjection(director->getProjection());

    const CCSize texSize = m_pTexture->getContentSizeInPixels();
    const CCSize winSize = director->getWinSizeInPixels();
    const float widthRatio = winSize.width / texSize.width;
    const float heightRatio = winSize.height / texSize.height;
    // Covers the content size, not the padded storage.
    glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));

    // Window pixel (x, y) lands on texture pixel (x, y).
    kmMat4 orthoMatrix;
    // This projection scales by the ratios to offset the smaller viewport. With a window 960 wide
    // and a texture 240 wide the ratio is 4, the bounds are -0.25 and 0.25, and x is stretched
    // fourfold.
    kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1, 1);
    kmGLMultMatrix(&orthoMatrix);

    // There is one slot for the previous framebuffer. A nested begin would store this node's own
    // framebuffer in it, and the outer end would then never get back to the original.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);

    if (m_pTextureCopy != nullptr) {
        // These GPUs keep stale tiles unless the target is swapped and cleared once.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(),
                               0);
        // The clear hits the copy's colour, so what the real texture already holds survives each
        // begin, as newCCImage needs. The depth buffer is shared by both and does get cleared.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    }
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    GLfloat saved[4] = {0, 0, 0, 0};
    // The clear colour is global GL state, so it is put back for later clears elsewhere. Depth and
    // stencil are not touched by this clear.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(saved[0], saved[1], saved[2], saved[3]);
}

void CCRenderTexture::end() {
    // The framebuffer goes back first, then the viewport that begin had set to the texture's size.
    // The model-view stack is popped last and stays the current one.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
    CCDirector::sharedDirector()->setViewport();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

CCImage* CCRenderTexture::newCCImage(bool flipImage) {
    if (m_pTexture == nullptr) return nullptr;
    const CCSize size = m_pTexture->getContentSizeInPixels();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0) return nullptr;

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t bytes = rowBytes * height;
    auto* read = static_cast<unsigned char*>(std::malloc(bytes));
    auto* rows = static_cast<unsigned char*>(std::malloc(bytes));
    // Either allocation may have failed alone; free accepts null, so both can be passed.
    if (read == nullptr || rows == nullptr) {
        std::free(read);
        std::free(rows);
        return nullptr;
    }

    begin();
    // Rows must be packed without gaps to fit the buffer. An alignment of 8 would pad a row 3
    // pixels wide from 12 to 16 bytes and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read);
    end();

    if (flipImage) {
        // GL reads bottom up; images run top down.
        for (int y = 0; y < height; ++y) {
            // With a height of 3, output row 0 comes from read row 2, row 1 from row 1 and row 2
            // from row 0.
            std::memcpy(rows + static_cast<size_t>(y) * rowBytes,
                        read + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
        }
    } else {
        std::memcpy(rows, read, bytes);
    }

    CCImage* image = new CCImage();
    const bool ok =
        image->initWithImageData(rows, static_cast<int>(bytes), CCImage::kFmtRawData, width, height, 8);
    std::free(read);
    std::free(rows);
    if (!ok) {
        image->release();
        return nullptr;
    }
    return image;
}

// Children other than the sprite are not drawn on screen; they are visited only by draw, into the
// texture. The sprite goes first, so with auto draw on it shows what the texture held before this
// visit's drawing.
void CCRenderTexture::visit() {
    if (!m_bVisible) return;
    kmGLPushMatrix();
    transform();
    if (m_pSprite != nullptr) m_pSprite->visit();
    draw();
    kmGLPopMatrix();
    m_uOrderOfArrival = 0;
}

void CCRenderTexture::draw() {
    if (!m_bAutoDraw) return;
    begin();
    // Only the clear values whose flags are set are saved, replaced and restored. With no flags
    // the children are drawn over the earlier content.
    if (m_uClearFlags != 0) {
        GLfloat oldColor[4] = {0, 0, 0, 0};
        GLfloat oldDepth = 0;
        GLint oldStencil = 0;
        if (m_uClearFlags & GL_COLOR_BUFFER_BIT) {
            glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
            glClearColor(m_sClearColor.r, m_sClearColor.g, m_sClearColor.b, m_sClearColor.a);
        }
        if (m_uClearFlags & GL_DEPTH_BUFFER_BIT) {
            glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
            glClearDepthf(m_fClearDepth);
        }
        if (m_uClearFlags & GL_STENCIL_BUFFER_BIT) {
            glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
            glClearStencil(m_nClearStencil);
        }
        glClear(m_uClearFlags);
        if (m_uClearFlags & GL_COLOR_BUFFER_BIT)
            glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
        if (m_uClearFlags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepth);
        if (m_uClearFlags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
    }
    sortAllChildren();
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            // Drawing the sprite here would sample the texture while it is the render target,
            // which GL leaves undefined.
            if (child != m_pSprite) child->visit();
        }
    }
    end();
}

}  // namespace engine
