// Real frames through the director on a headless GL context: nodes land where their
// transforms say, in z-order, and move with their actions.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/support/CCFrameClock.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

// A node that fills its content rectangle with its displayed colour and opacity.
class ColorQuad : public CCNodeRGBA {
public:
    static ColorQuad* make(const ccColor3B& color, const CCSize& size) {
        ColorQuad* quad = new ColorQuad();
        quad->init();
        quad->setColor(color);
        quad->setContentSize(size);
        quad->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
        quad->autorelease();
        return quad;
    }

    void draw() override {
        ccGLEnable(m_eGLServerState);
        getShaderProgram()->use();
        getShaderProgram()->setUniformsForBuiltins();

        const float w = m_obContentSize.width, h = m_obContentSize.height;
        const GLfloat vertices[] = {0, 0, w, 0, 0, h, w, h};
        const float a = _displayedOpacity / 255.f;
        GLfloat colors[16];
        for (int i = 0; i < 4; ++i) {
            colors[4 * i + 0] = _displayedColor.r / 255.f;
            colors[4 * i + 1] = _displayedColor.g / 255.f;
            colors[4 * i + 2] = _displayedColor.b / 255.f;
            colors[4 * i + 3] = a;
        }
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
        ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        g_uNumberOfDraws++;
    }
};

const lftest::RGBA kBlack{0, 0, 0, 255};
const lftest::RGBA kRed{255, 0, 0, 255};
const lftest::RGBA kGreen{0, 255, 0, 255};
const lftest::RGBA kBlue{0, 0, 255, 255};
const lftest::RGBA kWhite{255, 255, 255, 255};

class NodeRenderTest : public lftest::GLTest {
protected:
    void SetUp() override {
        lftest::GLTest::SetUp();
        director = lftest::attachDirector(&clock);
        ASSERT_EQ(CCEGLView::sharedOpenGLView()->getTouchDelegate(),
                  static_cast<EGLTouchDelegate*>(director->getTouchDispatcher()));
        lftest::captureShownFrames(&frameShown);
    }

    void TearDown() override {
        EAGLView::sharedEGLView()->setPresentHook(nullptr);
        director->setFrameClock(nullptr);
        lftest::GLTest::TearDown();
    }

    // Runs the scene (replacing whatever ran before) and draws its first frame.
    void show(CCScene* scene) {
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frame();
    }

    void frame(double seconds = 1.0 / 60) {
        clock.advance(seconds);
        director->mainLoop();
    }

    lftest::RGBA at(int x, int y) const { return lftest::pixelOfFrame(frameShown, x, y); }

    void expectAt(int x, int y, const lftest::RGBA& color) {
        EXPECT_TRUE(lftest::nearColor(at(x, y), color))
            << "at (" << x << ", " << y << "): " << at(x, y) << ", expected " << color;
    }

    CCDirector* director = nullptr;
    CCVirtualClock clock{10.0};
    std::vector<uint8_t> frameShown;
};

TEST_F(NodeRenderTest, NodesLandWhereTheirTransformsSay) {
    CCScene* scene = CCScene::create();

    // A scaled parent: the child's 20 x 15 rectangle covers (100..140, 50..80).
    CCNode* parent = CCNode::create();
    parent->setPosition(CCPoint(100, 50));
    parent->setScale(2);
    scene->addChild(parent);
    parent->addChild(ColorQuad::make(ccRED, CCSize(20, 15)));

    // Centred on (300, 200) and turned a quarter: 40 x 20 becomes 20 wide, 40 high.
    ColorQuad* turned = ColorQuad::make(ccGREEN, CCSize(40, 20));
    turned->setAnchorPoint(CCPoint(0.5f, 0.5f));
    turned->setPosition(CCPoint(300, 200));
    turned->setRotation(90);
    scene->addChild(turned);

    // Hidden: draws nothing.
    ColorQuad* hidden = ColorQuad::make(ccWHITE, CCSize(50, 50));
    hidden->setPosition(CCPoint(400, 20));
    hidden->setVisible(false);
    scene->addChild(hidden);

    show(scene);
    ASSERT_EQ(frameShown.size(), 480u * 320u * 4u);

    expectAt(102, 52, kRed);
    expectAt(137, 77, kRed);
    expectAt(143, 65, kBlack);
    expectAt(120, 83, kBlack);

    expectAt(300, 200, kGreen);
    expectAt(293, 218, kGreen);  // inside only once turned
    expectAt(315, 200, kBlack);  // inside only before turning
    expectAt(300, 225, kBlack);

    expectAt(425, 45, kBlack);
}

TEST_F(NodeRenderTest, ZOrderDecidesWhatIsOnTop) {
    CCScene* scene = CCScene::create();
    // Added top first: the z-order, not the arrival, puts blue under white.
    ColorQuad* top = ColorQuad::make(ccWHITE, CCSize(40, 40));
    top->setPosition(CCPoint(220, 140));
    scene->addChild(top, 1);
    ColorQuad* under = ColorQuad::make(ccBLUE, CCSize(40, 40));
    under->setPosition(CCPoint(200, 120));
    scene->addChild(under, -1);
    show(scene);

    expectAt(230, 150, kWhite);  // overlap
    expectAt(205, 125, kBlue);
    expectAt(255, 175, kWhite);

    // Reordering takes effect on the next frame.
    under->setZOrder(2);
    frame();
    expectAt(230, 150, kBlue);
}

TEST_F(NodeRenderTest, ActionsMoveNodesFrameByFrame) {
    CCScene* scene = CCScene::create();
    ColorQuad* mover = ColorQuad::make(ccRED, CCSize(20, 20));
    mover->setPosition(CCPoint(40, 150));
    scene->addChild(mover);
    mover->runAction(CCMoveBy::create(1.0f, CCPoint(200, 0)));
    show(scene);
    expectAt(50, 160, kRed);

    // The move started when the scene entered; an interval action's first step counts no
    // time, so 30 frames later 29/60 s have passed.
    const float x = 40 + 200 * 29.0f / 60;
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(mover->getPositionX(), x, 1e-3);
    expectAt(150, 160, kRed);
    expectAt(50, 160, kBlack);

    // While the director is paused frames are drawn but nothing moves.
    director->pause();
    frame(0.25);
    frame(0.25);
    expectAt(150, 160, kRed);
    EXPECT_NEAR(mover->getPositionX(), x, 1e-3);
    director->resume();

    for (int i = 0; i < 40; ++i) frame();
    expectAt(250, 160, kRed);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 240);
}

TEST_F(NodeRenderTest, OpacityCascadesIntoWhatIsDrawn) {
    CCScene* scene = CCScene::create();
    CCNodeRGBA* group = CCNodeRGBA::create();
    group->setCascadeOpacityEnabled(true);
    scene->addChild(group);
    ColorQuad* quad = ColorQuad::make(ccWHITE, CCSize(40, 40));
    quad->setPosition(CCPoint(100, 100));
    group->addChild(quad);
    group->setOpacity(128);
    show(scene);
    // White at half opacity over black (the alpha channel blends too, so only colour counts).
    const lftest::RGBA shown = at(120, 120);
    EXPECT_TRUE(
        lftest::nearColor(lftest::RGBA{shown.r, shown.g, shown.b, 0}, lftest::RGBA{128, 128, 128, 0}, 10))
        << shown;
}

TEST_F(NodeRenderTest, DesignResolutionScalesTheSceneOntoTheFrame) {
    // A design half the frame's size: every design point covers 2 x 2 pixels.
    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(240, 160, kResolutionExactFit);
    EXPECT_TRUE(director->getWinSize().equals(CCSize(240, 160)));

    CCScene* scene = CCScene::create();
    EXPECT_TRUE(scene->getContentSize().equals(CCSize(240, 160)));
    ColorQuad* quad = ColorQuad::make(ccGREEN, CCSize(30, 20));
    quad->setPosition(CCPoint(60, 40));
    scene->addChild(quad);
    show(scene);

    expectAt(123, 83, kGreen);
    expectAt(177, 117, kGreen);
    expectAt(117, 100, kBlack);
    expectAt(183, 100, kBlack);
    expectAt(150, 123, kBlack);

    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(480, 320, kResolutionShowAll);
    EXPECT_TRUE(director->getWinSize().equals(CCSize(480, 320)));
}

TEST_F(NodeRenderTest, StatisticsShowInTheLowerLeftCorner) {
    auto litPixels = [this](int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) lit += at(x, y).r > 128 ? 1 : 0;
        }
        return lit;
    };
    CCScene* scene = CCScene::create();
    ColorQuad* quad = ColorQuad::make(ccBLUE, CCSize(40, 40));
    quad->setPosition(CCPoint(300, 200));
    scene->addChild(quad);
    show(scene);
    EXPECT_EQ(litPixels(0, 0, 80, 70), 0) << "no statistics unless asked for";

    director->setDisplayStats(true);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_NEAR(director->getFrameRate(), 60.0f, 0.01f);
    // Frame rate at the bottom, then seconds per frame, then the draws, 17 and 34 points up.
    EXPECT_GT(litPixels(0, 0, 48, 17), 20);
    EXPECT_GT(litPixels(0, 17, 60, 34), 20);
    EXPECT_GT(litPixels(0, 34, 48, 66), 20);
    EXPECT_EQ(g_uNumberOfDraws, 0u) << "the count restarts with every shown frame";
    expectAt(320, 220, kBlue);

    director->setDisplayStats(false);
    frame();
    EXPECT_EQ(litPixels(0, 0, 80, 70), 0);
}

TEST_F(NodeRenderTest, ConfigurationReadsTheGpuWithoutErrors) {
    // The director gathered the GPU's facts when it got the view.
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    EXPECT_EQ(conf->getMaxTextureSize(), maxTexture);
    EXPECT_EQ(conf->getNumber("gl.max_texture_size", -1), static_cast<double>(maxTexture));
    EXPECT_STREQ(conf->getCString("gl.version", ""), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_TRUE(conf->supportsNPOT());

    // Asking again leaves no GL error behind: the multisample limit is only asked for when
    // an extension defines it.
    while (glGetError() != GL_NO_ERROR) {
    }
    conf->gatherGPUInfo();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool offersSamples = extensions.find("multisample") != std::string::npos;
    if (!offersSamples) {
        EXPECT_EQ(conf->getMaxSamplesAllowed(), 0);
    }

    // The extension list is the configuration's own copy: it still answers with no context.
    const std::string first = extensions.substr(0, extensions.find(' '));
    ASSERT_FALSE(first.empty());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    ASSERT_EQ(SDL_GL_MakeCurrent(window, nullptr), 0);
    EXPECT_TRUE(conf->checkForGLExtension(first));
    EXPECT_FALSE(conf->checkForGLExtension("GL_NO_SUCH_extension"));
    ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0);
}

}  // namespace
