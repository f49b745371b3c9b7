// The render texture on a headless GL context: what is drawn between begin and end lands in
// its texture, reads back into an image, and shows upright when the node is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCFrameClock.h"
#include "engine/textures/CCTexture2D.h"
#include "support/gl_fixture.h"

using namespace engine;
using lftest::RGBA;

namespace {

// Fills its content rectangle with one opaque colour.
class ColorQuad : public CCNodeRGBA {
public:
    static ColorQuad* make(const ccColor3B& color, const CCRect& rect) {
        ColorQuad* quad = new ColorQuad();
        quad->init();
        quad->setColor(color);
        quad->setPosition(rect.origin);
        quad->setContentSize(rect.size);
        quad->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
        quad->autorelease();
        return quad;
    }

    void draw() override {
        getShaderProgram()->use();
        getShaderProgram()->setUniformsForBuiltins();
        const float w = m_obContentSize.width, h = m_obContentSize.height;
        const GLfloat vertices[] = {0, 0, w, 0, 0, h, w, h};
        GLfloat colors[16];
        for (int i = 0; i < 4; ++i) {
            colors[4 * i + 0] = _displayedColor.r / 255.f;
            colors[4 * i + 1] = _displayedColor.g / 255.f;
            colors[4 * i + 2] = _displayedColor.b / 255.f;
            colors[4 * i + 3] = 1.f;
        }
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

const RGBA kRed{255, 0, 0, 255};
const RGBA kBlue{0, 0, 255, 255};
const RGBA kGreen{0, 255, 0, 255};

RGBA imagePixel(CCImage* image, int x, int y) {
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return RGBA{p[0], p[1], p[2], p[3]};
}

class RenderTextureTest : public lftest::GLTest {
protected:
    void SetUp() override {
        lftest::GLTest::SetUp();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        director = lftest::attachDirector(&clock);
        director->setProjection(director->getProjection());
        lftest::captureShownFrames(&frameShown);
    }

    void TearDown() override {
        EAGLView::sharedEGLView()->setPresentHook(nullptr);
        director->setFrameClock(nullptr);
        director->setContentScaleFactor(1.f);
        lftest::GLTest::TearDown();
    }

    // Red below y = 16, blue above, drawn in window points through the render texture.
    void paintRedBelowBlue(CCRenderTexture* target, float width) {
        target->beginWithClear(0, 0, 0, 0);
        ColorQuad::make(ccRED, CCRect(0, 0, width, 16))->visit();
        ColorQuad::make(ccBLUE, CCRect(0, 16, width, 16))->visit();
        target->end();
    }

    RGBA shownAt(int x, int y) const { return lftest::pixelOfFrame(frameShown, x, y); }

    CCDirector* director = nullptr;
    CCVirtualClock clock{10.0};
    std::vector<uint8_t> frameShown;
};

}  // namespace

// Drawing lands in the texture; the image reads back upright with flip, as GL stores it
// without; the bindings and viewport from before begin come back at end.
TEST_F(RenderTextureTest, ReadsBackWhatWasDrawn) {
    CCRenderTexture* target = CCRenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->getSprite(), nullptr);
    EXPECT_EQ(target->getTexture()->getPixelsWide(), 64u);
    EXPECT_EQ(target->getTexture()->getPixelsHigh(), 32u);
    EXPECT_EQ(target->getSprite()->getScaleY(), -1.f);
    EXPECT_EQ(target->getSprite()->getBlendFunc().src, static_cast<GLenum>(GL_ONE));

    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    paintRedBelowBlue(target, 64);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 480);
    EXPECT_EQ(viewport[3], 320);
    // Nothing of it reached the window.
    EXPECT_EQ(lftest::pixelAt(5, 5), (RGBA{0, 0, 0, 0}));

    CCImage* upright = target->newCCImage(true);
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->getWidth(), 64);
    EXPECT_EQ(upright->getHeight(), 32);
    EXPECT_EQ(imagePixel(upright, 10, 0), kBlue);
    EXPECT_EQ(imagePixel(upright, 10, 31), kRed);
    upright->release();

    CCImage* asStored = target->newCCImage(false);
    ASSERT_NE(asStored, nullptr);
    EXPECT_EQ(imagePixel(asStored, 10, 0), kRed);
    EXPECT_EQ(imagePixel(asStored, 63, 31), kBlue);
    asStored->release();

    // Another framebuffer bound before begin is bound again after end.
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(other));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);
    CCImage* green = target->newCCImage();
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(imagePixel(green, 0, 0), kGreen);
    EXPECT_EQ(imagePixel(green, 63, 31), kGreen);
    green->release();
}

// As a node the render texture shows its texture upright through its sprite.
TEST_F(RenderTextureTest, ShowsItsTextureUprightInAScene) {
    CCRenderTexture* target = CCRenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    paintRedBelowBlue(target, 64);

    CCScene* scene = CCScene::create();
    target->setPosition(CCPoint(200, 100));  // centred: covers (168..232, 84..116)
    scene->addChild(target);
    director->runWithScene(scene);
    clock.advance(1.0 / 60);
    director->mainLoop();
    ASSERT_EQ(frameShown.size(), 480u * 320u * 4u);
    EXPECT_EQ(shownAt(200, 90), kRed);
    EXPECT_EQ(shownAt(200, 110), kBlue);
    EXPECT_EQ(shownAt(240, 100), (RGBA{0, 0, 0, 255}));
}

// With auto draw the node draws its other children into the texture every visit.
TEST_F(RenderTextureTest, AutoDrawRendersChildrenIntoTheTexture) {
    CCRenderTexture* target = CCRenderTexture::create(32, 32);
    ASSERT_NE(target, nullptr);
    target->setAutoDraw(true);
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    target->setClearColor(ccc4f(0, 1, 0, 1));
    target->addChild(ColorQuad::make(ccRED, CCRect(0, 0, 8, 8)));
    target->visit();
    CCImage* image = target->newCCImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 2, 2), kRed);
    EXPECT_EQ(imagePixel(image, 20, 20), kGreen);
    image->release();
}

// The size in pixels follows the content scale factor.
TEST_F(RenderTextureTest, PixelSizeFollowsTheContentScale) {
    director->setContentScaleFactor(2.f);
    CCRenderTexture* target = CCRenderTexture::create(48, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTexture()->getPixelsWide(), 96u);
    EXPECT_EQ(target->getTexture()->getPixelsHigh(), 64u);
    EXPECT_EQ(target->getTexture()->getContentSize().width, 48.f);
    EXPECT_EQ(target->getTexture()->getContentSize().height, 32.f);
}

// A framebuffer GL cannot complete fails creation and leaves the bindings as they were.
TEST_F(RenderTextureTest, IncompleteFramebufferFailsAndRestoresBindings) {
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);

    struct Case {
        const char* what;
        int width, height;
        CCTexture2DPixelFormat format;
        GLuint depth;
    };
    const Case cases[] = {
        {"alpha-only colour target", 16, 16, kCCTexture2DPixelFormat_A8, 0},
        {"luminance colour target", 16, 16, kCCTexture2DPixelFormat_I8, 0},
        {"beyond the texture size limit", 70000, 4, kCCTexture2DPixelFormat_RGBA8888, 0},
        {"no width", 0, 16, kCCTexture2DPixelFormat_RGBA8888, 0},
        {"negative height", 16, -4, kCCTexture2DPixelFormat_RGBA8888, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCRenderTexture::create(c.width, c.height, c.format, c.depth), nullptr) << c.what;
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(framebuffer)) << c.what;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(renderbuffer)) << c.what;
    }
    // Errors of the refused uploads are not left for the next caller's check.
    while (glGetError() != GL_NO_ERROR) {
    }

    // With a depth-stencil buffer it works and restores the same bindings.
    CCRenderTexture* deep =
        CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
    EXPECT_NE(deep, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(renderbuffer));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}
