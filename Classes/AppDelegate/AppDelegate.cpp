/*
 * Starts the game and carries it through sleep and wake. Launch attaches the GL view, fits the
 * resolution, sets the frame interval and the texture key and only then runs a scene, so sizes,
 * search paths and key are in place before a scene asks for art. Going to the background stops the
 * animation before the data is saved; coming back restarts it and then checks for a reward.
 */
#include "AppDelegate/AppDelegate.h"

#include <string>
#include <vector>

#include "AppDelegate/TestLayer.h"
#include "AppDelegate/TextureKeySetting.h"
#include "CocoClasses/Splash/SplashLayer.h"
#include "Model/DataSource.h"
#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/textures/CCTexture2D.h"

using namespace engine;
using namespace razorbill;

bool AppDelegate::applicationDidFinishLaunching() {
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(CCEGLView::sharedOpenGLView());
    director->setDisplayStats(false);
    isTestResolution = false;
    isTestLanguage = false;
    fitResolution();
    director->setAnimationInterval(1.0 / 60);
    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    // The answer is not looked at: launch goes on whether or not a key was set.
    applyTextureKeySetting();
    if (!isTestLanguage && !isTestResolution) {
        director->runWithScene(SplashLayer::scene());
    } else {
        director->runWithScene(TestLayer::scene(isTestLanguage, isTestResolution));
    }
    return true;
}

void AppDelegate::fitResolution() {
    RZResolutionHelper* helper = RZResolutionHelper::sharedResolutionHelper();
    const CCSize design = helper->getDesignResolution();
    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(design.width, design.height, kResolutionShowAll);
    CCDirector::sharedDirector()->setContentScaleFactor(helper->getFitContentScale());

    // The order is the search order, so the folder of the fitted resolution wins over the 640x960
    // fallback added last. Without a folder the list simply begins with Sound.
    std::vector<std::string> paths;
    CCString* folder = helper->getSearchPatch();
    if (folder) paths.push_back(folder->getCString());
    paths.push_back("Sound");
    paths.push_back("Font");
    // The tall phone shares the 640x960 art for anything it lacks.
    if (helper->getFitResolutionType() == kRZFitResolution320x568) paths.push_back("640x960");
    CCFileUtils::sharedFileUtils()->setSearchPaths(paths);
}

void AppDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
    DataSource::saveDataSource();
    RZAdKitHelper::saveAdKitData();
}

void AppDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
    RZAdKitHelper::checkReward();
}
