// The bunnymark on the engine: N sprites of one 64x64 four-cell texture moving and bouncing
// inside 1136x640, drawn headless through one sprite batch node with glFinish after every
// frame, the texture sampled linearly (or nearest with --nearest). "--snap" draws the plain
// batcher's workload (bench/peers/bunnymark_gles2): positions on whole pixels, nearest
// sampling. Prints the one-line report of bunny_workload.h.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bunny_workload.h"
#include "engine/CCConfiguration.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

using namespace engine;

// Sets the scene up in a fixed order, since each stage needs the one before: options, GL view,
// projection, texture, batch, sprites. One lambda then moves and draws a frame, first for the
// warm-up and then between the stopwatch's start and stop. The bunnies and sprites are parallel
// vectors joined by index, so neither may be reordered alone. Pixels are read back only after
// timing, to give the report its checksum. A bad command line exits with 2, a failed set-up with
// 1.
int main(int argc, char** argv) {
    bunnymark::Options options;
    if (!bunnymark::parseOptions(argc, argv, &options)) {
        bunnymark::usage(argv[0]);
        return 2;
    }
    // The last argument, 0, leaves a driver already named in the environment in place. It has to
    // be set before the view starts SDL's video.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    EAGLView::setHeadless(true);
    EAGLView* view = new EAGLView();
    if (!view->initWithFrame(CCRect(0, 0, bunnymark::kWidth, bunnymark::kHeight), kEAGLColorFormatRGBA8, 0,
                             false, nullptr, false, 0)) {
        std::fprintf(stderr, "no headless GL context\n");
        return 1;
    }

    // The atlas asks it whether 32-bit indices are there.
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    glViewport(0, 0, bunnymark::kWidth, bunnymark::kHeight);
    kmMat4 ortho;
    // One unit is one pixel with the origin at the bottom left, matching the y-up coordinates that
    // moveBunny works in.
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

    // One batch for every bunny: beyond 16,384 it needs the driver's 32-bit indices.
    const unsigned int limit = CCTextureAtlas::getMaxCapacityForNewAtlas();
    // A quad has four vertices, so 16,384 quads use 65,536 of them, exactly what a 16-bit index
    // can address. With that limit, a count of 20,000 stops here.
    if (static_cast<unsigned int>(options.count) > limit) {
        std::fprintf(stderr, "one sprite batch holds at most %u quads on this driver\n", limit);
        return 1;
    }
    CCSpriteBatchNode* batch =
        CCSpriteBatchNode::createWithTexture(texture, static_cast<unsigned int>(options.count));
    if (!batch) {
        std::fprintf(stderr, "no sprite batch\n");
        return 1;
    }
    // This reference keeps the batch alive when the pool is popped below; the release at the end
    // matches it.
    batch->retain();
    std::vector<bunnymark::Bunny> bunnies = bunnymark::makeBunnies(options.count);
    std::vector<CCSprite*> sprites;
    sprites.reserve(bunnies.size());
    for (const bunnymark::Bunny& b : bunnies) {
        // Undoes the cell numbering of makeTexturePixels: cell 3 gives u = 32 and v = 32, the last
        // cell of the second row.
        const float u = static_cast<float>((b.cell % 2) * bunnymark::kCell);
        const float v = static_cast<float>((b.cell / 2) * bunnymark::kCell);
        CCSprite* sprite =
            CCSprite::createWithTexture(texture, CCRect(u, v, bunnymark::kCell, bunnymark::kCell));
        // A bunny's x and y are its bottom-left corner, which moveBunny keeps within 0..1104 and
        // 0..608, so the sprite must be placed by that corner too.
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPosition(CCPoint(b.x, b.y));
        batch->addChild(sprite);
        // Bare pointers without a reference of their own: they stay valid only while the batch
        // holds its children.
        sprites.push_back(sprite);
    }
    // Drops the set-up's autoreleased references now, so that this work stays out of the timed
    // frames.
    CCPoolManager::sharedPoolManager()->pop();

    auto frame = [&]() {
        for (size_t i = 0; i < bunnies.size(); ++i) {
            bunnymark::moveBunny(bunnies[i]);
            // Only the drawn position is snapped. A bunny at x = 10.7 is drawn at 10 but moves on
            // from 10.7, so the motion is the same in both modes.
            sprites[i]->setPosition(CCPoint(bunnymark::drawnX(bunnies[i], options.snap),
                                            bunnymark::drawnY(bunnies[i], options.snap)));
        }
        glClear(GL_COLOR_BUFFER_BIT);
        batch->visit();
        // Waits until the frame is really drawn; otherwise queued work could slip past the
        // stopwatch.
        glFinish();
    };

    // Warm-up frames move the bunnies too, so the checksummed picture is the one after 10 + frames
    // steps.
    for (int i = 0; i < bunnymark::kWarmupFrames; ++i) frame();
    bunnymark::Stopwatch stopwatch;
    stopwatch.start();
    for (int i = 0; i < options.frames; ++i) frame();
    stopwatch.stop();
    // Allocated after stop(), so these 2,908,160 bytes count neither as heap growth nor as page
    // faults.
    std::vector<unsigned char> frameBytes(static_cast<size_t>(bunnymark::kWidth) * bunnymark::kHeight * 4);
    glReadPixels(0, 0, bunnymark::kWidth, bunnymark::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frameBytes.data());
    // Snap is tested first because parseOptions also sets nearest for it.
    const char* name = options.snap      ? "bunnymark-engine-snap"
                       : options.nearest ? "bunnymark-engine-nearest"
                                         : "bunnymark-engine";
    stopwatch.report(name, options, bunnymark::pixelChecksum(frameBytes));

    // The view goes last, as the batch and the texture may need its GL context to free their GL
    // objects.
    batch->release();
    texture->release();
    view->release();
    return 0;
}
