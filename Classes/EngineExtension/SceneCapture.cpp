/*
 * Visits the running scene once more with drawing redirected into a render texture, then reads the
 * pixels back.
 */
#include "EngineExtension/SceneCapture.h"

#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCImage.h"

using namespace engine;

CCImage* captureRunningScene() {
    CCDirector* director = CCDirector::sharedDirector();
    const CCSize win = director->getWinSize();
    CCRenderTexture* target =
        CCRenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!target || !director->getRunningScene()) return nullptr;
    target->begin();
    director->getRunningScene()->visit();
    target->end();
    CCImage* image = target->newCCImage(true);
    if (!image) return nullptr;
    // newCCImage hands its reference to the caller; autorelease passes it on, so whoever keeps the
    // image must retain it.
    image->autorelease();
    unsigned char* pixels = image->getData();
    // Pixels are four bytes with alpha last, so bytes 3, 7, 11 and so on become 255.
    for (int i = 3; pixels && i < image->getDataLen(); i += 4) pixels[i] = 255;
    return image;
}
