/*
 * Builds a small menu for picking language and resolution, then moves on to the splash scene. The
 * two flags passed to scene travel through create to init, which either builds the menu or goes
 * straight to enterSplash. A language tap takes effect at once, while the resolution choice stays
 * in its toggle until enterSplash reads it, narrows the helper's list and fits the screen again.
 */
#include "AppDelegate/TestLayer.h"

#include "AppDelegate/AppDelegate.h"
#include "CocoClasses/Splash/SplashLayer.h"
#include "EngineExtension/CreateInitialised.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCString.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"

using namespace engine;
using namespace razorbill;

namespace {

CCMenuItemLabel* textItem(const char* text, float size) {
    return CCMenuItemLabel::create(CCLabelTTF::create(text, "Arial", size));
}

}  // namespace

// If the layer cannot be built the caller still gets a scene, only an empty one.
CCScene* TestLayer::scene(bool testLanguage, bool testResolution) {
    CCScene* scene = CCScene::create();
    if (TestLayer* layer = TestLayer::create(testLanguage, testResolution)) scene->addChild(layer);
    return scene;
}

TestLayer* TestLayer::create(bool testLanguage, bool testResolution) {
    // The header also brings in the base class's init, so the name is overloaded; the typed member
    // pointer picks the version with two flags.
    bool (TestLayer::*initialise)(bool, bool) = &TestLayer::init;
    return createInitialised<TestLayer>(initialise, testLanguage, testResolution);
}

bool TestLayer::init(bool testLanguage, bool testResolution) {
    if (!CCLayer::init()) return false;
    isTestLanguage = testLanguage;
    isTestResolution = testResolution;
    CCArray* supported = RZResolutionHelper::sharedResolutionHelper()->getSupportResolutions();
    // Choosing a resolution makes sense only with at least two to choose from. With one supported
    // resolution and no language test the menu is skipped.
    if ((isTestResolution && supported && supported->count() > 1) || isTestLanguage) {
        createLayerForTest();
    } else {
        enterSplash(nullptr);
    }
    return true;
}

void TestLayer::createLayerForTest() {
    RZResNumber* fontSize = RZResNumber::create(24, 24, 24, 52, 60);
    fontSize->setNumber(48, kRZResolution768x1280);
    const float size = fontSize->floatValue();
    const CCSize win = CCDirector::sharedDirector()->getWinSize();

    CCLabelTTF* title = CCLabelTTF::create("请选择测试语言和分辨率", "Arial", size);
    title->setAnchorPoint(ccp(0.5f, 0.5f));
    title->setPosition(ccp(win.width / 2, win.height - 50));
    addChild(title);
    CCMenu* menu = CCMenu::create();
    addChild(menu);

    if (isTestLanguage) {
        // The order of the two items matters: switchLanguage reads index 1 as Chinese and anything
        // else as English.
        CCMenuItemToggle* language = CCMenuItemToggle::createWithTarget(
            this, menu_selector(TestLayer::switchLanguage), textItem("语言:英文", size),
            textItem("语言:中文", size), nullptr);
        language->setAnchorPoint(ccp(0.5f, 0.5f));
        language->setPosition(ccp(win.width / 2, win.height / 2 - 30));
        menu->addChild(language);
    }
    if (isTestResolution) {
        CCArray* supported = RZResolutionHelper::sharedResolutionHelper()->getSupportResolutions();
        // Items follow the order of the supported list, with automatic matching added last. With
        // three supported resolutions, indexes 0 to 2 name them and 3 is automatic, which
        // enterSplash recognises because 3 is not below the count. The indexes agree only while
        // every supported entry is an RZResolution, since a skipped one would shift those after
        // it.
        CCArray* items = CCArray::create();
        for (CCObject* object : *supported) {
            auto* resolution = dynamic_cast<RZResolution*>(object);
            if (!resolution) continue;
            CCString* folder = RZResolution::getDefaultSearchPath(resolution->getResolutionType());
            CCString* text = CCString::createWithFormat("分辨率:%s", folder ? folder->getCString() : "");
            items->addObject(textItem(text->getCString(), size));
        }
        items->addObject(textItem("分辨率:自动匹配", size));
        resolutionToggle =
            CCMenuItemToggle::createWithTarget(this, menu_selector(TestLayer::switchResolution), items);
        resolutionToggle->setAnchorPoint(ccp(0.5f, 0.5f));
        resolutionToggle->setPosition(ccp(win.width / 2, win.height / 2 + 30));
        // Starts on the last item, automatic matching, so entering without a tap leaves the
        // supported list as it was.
        resolutionToggle->setSelectedIndex(items->count() - 1);
        menu->addChild(resolutionToggle);
    }
    CCMenuItemLabel* enter = textItem("进入游戏", size);
    enter->setTarget(this, menu_selector(TestLayer::enterSplash));
    enter->setPosition(ccp(win.width / 2, 50));
    menu->addChild(enter);
    menu->alignItemsVertically();
}

void TestLayer::switchLanguage(CCObject* sender) {
    auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender);
    RZLanguageHelper::setCurrentLanguage(toggle && toggle->getSelectedIndex() == 1 ? kRZLanguageChinese
                                                                                   : kRZLanguageEnglish);
}

// Nothing to do on a tap: the toggle itself remembers the index.
void TestLayer::switchResolution(CCObject*) {}

void TestLayer::enterSplash(CCObject*) {
    RZResolutionHelper* helper = RZResolutionHelper::sharedResolutionHelper();
    CCArray* supported = helper->getSupportResolutions();
    // There is no toggle when init comes here directly or when only the language is tested; the
    // supported list is then left alone.
    if (resolutionToggle && supported && resolutionToggle->getSelectedIndex() < supported->count()) {
        CCArray* chosen = CCArray::create();
        chosen->addObject(supported->objectAtIndex(resolutionToggle->getSelectedIndex()));
        // The narrowed list must be set before fitResolution asks the helper for size, scale and
        // folder, and both must come before the splash scene is created below.
        helper->setSupportResolutions(chosen);
        if (auto* app = dynamic_cast<AppDelegate*>(CCApplication::sharedApplication())) app->fitResolution();
    }
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::create(0.5f, SplashLayer::scene()));
}
