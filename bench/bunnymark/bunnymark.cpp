// The bunnymark on the engine: N sprites of one 64x64 four-cell texture moving and bouncing
// inside 1136x640, drawn headless through sprite batch nodes with glFinish after every
// frame, the texture sampled linearly (or nearest with --nearest). Prints
// "name N frames total_seconds ms_per_frame cpu_ms_per_frame".

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bunny_workload.h"
#include "cocoa/CCAutoreleasePool.h"
#include "math/kmGLMatrix.h"
#include "math/kmMat4.h"
#include "platform/CCImage.h"
#include "platform/linux/EAGLView.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

using namespace engine;

int main(int argc, char** argv) {
    bunnymark::Options options;
    if (!bunnymark::parseOptions(argc, argv, &options)) {
        bunnymark::usage(argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    EAGLView::setHeadless(true);
    EAGLView* view = new EAGLView();
    if (!view->initWithFrame(CCRect(0, 0, bunnymark::kWidth, bunnymark::kHeight), kEAGLColorFormatRGBA8, 0, false,
                             nullptr, false, 0)) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }

    glViewport(0, 0, bunnymark::kWidth, bunnymark::kHeight);
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, bunnymark::kWidth, 0, bunnymark::kHeight, -1, 1);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    glClearColor(0.1f, 0.1f, 0.1f, 1.f);

    std::vector<unsigned char> pixels = bunnymark::makeTexturePixels();
    CCImage* image = new CCImage();
    image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                             bunnymark::kTextureSize, bunnymark::kTextureSize, 8);
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        std::fprintf(stderr, "no texture\n");
        return 1;
    }
    image->release();
    if (options.nearest) {
        texture->setAliasTexParameters();
    } else {
        texture->setAntiAliasTexParameters();
    }

    // One batch holds at most the atlas's 16,384 quads (16-bit indices): more bunnies take
    // further batches of the same texture.
    const int perBatch = static_cast<int>(CCTextureAtlas::kMaxCapacity);
    std::vector<CCSpriteBatchNode*> batches;
    std::vector<bunnymark::Bunny> bunnies = bunnymark::makeBunnies(options.count);
    std::vector<CCSprite*> sprites;
    sprites.reserve(bunnies.size());
    for (size_t i = 0; i < bunnies.size(); ++i) {
        if (i % static_cast<size_t>(perBatch) == 0) {
            const size_t left = bunnies.size() - i;
            const unsigned int capacity = static_cast<unsigned int>(left < size_t(perBatch) ? left : perBatch);
            CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, capacity);
            batch->retain();
            batches.push_back(batch);
        }
        const bunnymark::Bunny& b = bunnies[i];
        const float u = static_cast<float>((b.cell % 2) * bunnymark::kCell);
        const float v = static_cast<float>((b.cell / 2) * bunnymark::kCell);
        CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(u, v, bunnymark::kCell, bunnymark::kCell));
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPosition(CCPoint(b.x, b.y));
        batches.back()->addChild(sprite);
        sprites.push_back(sprite);
    }
    CCPoolManager::sharedPoolManager()->pop();

    auto frame = [&]() {
        for (size_t i = 0; i < bunnies.size(); ++i) {
            bunnymark::moveBunny(bunnies[i]);
            sprites[i]->setPosition(CCPoint(bunnies[i].x, bunnies[i].y));
        }
        glClear(GL_COLOR_BUFFER_BIT);
        for (CCSpriteBatchNode* batch : batches) batch->visit();
        glFinish();
    };

    for (int i = 0; i < bunnymark::kWarmupFrames; ++i) frame();
    bunnymark::Stopwatch stopwatch;
    stopwatch.start();
    for (int i = 0; i < options.frames; ++i) frame();
    stopwatch.stop();
    stopwatch.report(options.nearest ? "bunnymark-engine-nearest" : "bunnymark-engine", options);

    for (CCSpriteBatchNode* batch : batches) batch->release();
    texture->release();
    view->release();
    return 0;
}
