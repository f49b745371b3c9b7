/*
 * Supplies the pieces of the featured-game pop-up as overrides of RZAdAlertBase: background, icon
 * geometry, two buttons, description and spinner. Positions come from tables of values per
 * resolution, either fixed design pixels through perResolution() or the background's width through
 * PanelLayout::byFit. The install button measures m_background, so the background has to be in
 * place before that button can be positioned. Texts and some images depend on the current
 * language, which is read anew on each use.
 */
#include "CocoClasses/MainMenuLayer/FeatureAlert.h"

#include <string>

#include "CocoClasses/AlertPanel.h"
#include "EngineExtension/CreateInitialised.h"
#include "EngineExtension/FrameButton.h"
#include "EngineExtension/PanelLayout.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"

using namespace engine;
using namespace razorbill;

namespace {

const char kCommonSheet[] = "Common/Common";
const char kPanelSheet[] = "Common/AlertBg_2";

bool isChinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

// "<base>-zh.png" or "<base>-en.png" by the language.
std::string localized(const char* base) { return std::string(base) + (isChinese() ? "-zh.png" : "-en.png"); }

// Values given in the pixels of the phone, 768 x 1280 and large tablet screens: the phone
// takes 0.48 of the large tablet's, 768 x 1280 half of them; the small tablet has the
// large one's design at scale 1, so half its pixels.
CCPoint perResolution(float x, float y) {
    // The close button's (814, 530), for example, becomes (390.72, 254.4) on the two phone types,
    // (407, 265) at half scale and stays as it is on the large tablet.
    RZResPoint* point = RZResPoint::create();
    point->setPoint(ccp(x * 0.48f, y * 0.48f), kRZResolution640x960);
    point->setPoint(ccp(x * 0.48f, y * 0.48f), kRZResolution640x1136);
    point->setPoint(ccp(x * 0.5f, y * 0.5f), kRZResolution768x1280);
    point->setPoint(ccp(x, y), kRZResolution1536x2048);
    point->setPoint(ccp(x * 0.5f, y * 0.5f), kRZResolution768x1024);
    return point->getPoint();
}

// Half the panel's width in the pixels of resolution type 7.
float type7Half(float w) { return w / 2 * RZResolutionHelper::getFitContentScale(kRZResolution768x1280); }

}  // namespace

// The frames of the common sheet have to be in the shared cache before a button is created from
// one of its frame names.
FeatureAlert::FeatureAlert() {
    const std::string plist = std::string(kCommonSheet) + ".plist";
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str());
}

// Drops the panel sheet's frames and its texture from the shared caches. The common sheet loaded
// by the constructor is left there.
FeatureAlert::~FeatureAlert() {
    const std::string plist = std::string(kPanelSheet) + ".plist";
    const std::string texture = std::string(kPanelSheet) + ".pvr.ccz";
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(plist.c_str());
    CCTextureCache::sharedTextureCache()->removeTextureForKey(texture.c_str());
}

FeatureAlert* FeatureAlert::create() { return createInitialised<FeatureAlert>(&FeatureAlert::init); }

// The panel is made straight from the texture file, not from a sprite frame. The title becomes
// part of it here because its position needs the panel's width; without a texture there is nothing
// to measure and the result is null.
CCSprite* FeatureAlert::getBGSprite() {
    const std::string texture = std::string(kPanelSheet) + ".pvr.ccz";
    CCSprite* background = CCSprite::create(texture.c_str());
    if (!background) return nullptr;
    const float w = background->getContentSize().width;

    AlertPanel::addTitle(background, "MainMenuLayer/featureGame-zh.png", "MainMenuLayer/featureGame-en.png",
                         PanelLayout::byFit(ccp(w / 2, 270), ccp(w / 2, 125), ccp(type7Half(w), 270)));
    return background;
}

// Does not follow the 0.48 rule of perResolution(): phones get 120, which is 0.6 of the large
// tablet's 200, while the small tablet gets the usual half, 100.
CCSize FeatureAlert::getIconSize() {
    RZResSize* size = RZResSize::create();
    size->setSize(CCSize(80, 80), kRZFitResolution480x800);
    size->setSize(CCSize(120, 120), kRZResolution640x960);
    size->setSize(CCSize(120, 120), kRZResolution640x1136);
    size->setSize(CCSize(200, 200), kRZResolution1536x2048);
    size->setSize(CCSize(100, 100), kRZResolution768x1024);
    return size->getSize();
}

CCPoint FeatureAlert::getIconPosition() { return perResolution(170, 390); }

CCMenuItem* FeatureAlert::getInstallMenuItem() {
    CCMenuItem* item = FrameButton::createTinted(localized("MainMenuLayer/button_install").c_str());
    // Without a background there is no width to centre on, so the item is returned without a
    // position; a null item is passed on as null.
    if (!item || !m_background) return item;
    const float w = m_background->getContentSize().width;
    item->setPosition(PanelLayout::byFit(ccp(w / 2, 58), ccp(w / 2, 27.84f), ccp(type7Half(w), 58)));
    return item;
}

CCMenuItem* FeatureAlert::getCloseMenuItem() {
    CCMenuItem* item = FrameButton::createTinted("Common/button_close.png");
    if (item) item->setPosition(perResolution(814, 530));
    return item;
}

// A unit without a name still gives a full text with the name left blank. A name of Foo gives two
// lines in English, the second being a space, Foo, a space and the exclamation mark.
std::string FeatureAlert::invitationText(RZAdUnit* unit) {
    if (!unit) return std::string();
    if (isChinese()) {
        CCString* name = unit->getAppNameZh();
        return "安装并打开\n" + (name ? name->getString() : std::string()) + " !";
    }
    CCString* name = unit->getAppNameEn();
    return "Install and play\n " + (name ? name->getString() : std::string()) + " !";
}

CCNode* FeatureAlert::getDescriptionNode() {
    ccFontDefinition font;
    font.m_fontName = "Helvetica-Bold";
    RZResNumber* size = RZResNumber::create();
    // Font size and text box shrink together by 0.48 on the small screens: 34 to 16.32 and 260 x
    // 150 to 124.8 x 72, so lines break at about the same places.
    size->setNumber(34, kRZFitResolution768x1024);
    size->setNumber(16.32, kRZFitResolution320x480);
    size->setNumber(16.32, kRZFitResolution320x568);
    size->setNumber(34.0f, kRZResolution768x1280);
    font.m_fontSize = size->intValue();
    RZResSize* box = RZResSize::create();
    box->setSize(CCSize(260, 150), kRZFitResolution768x1024);
    box->setSize(CCSize(124.8f, 72), kRZFitResolution320x480);
    box->setSize(CCSize(124.8f, 72), kRZFitResolution320x568);
    box->setSize(CCSize(260, 150), kRZResolution768x1280);
    font.m_dimensions = box->getSize();
    font.m_alignment = kCCTextAlignmentLeft;
    font.m_vertAlignment = kCCVerticalTextAlignmentCenter;
    font.m_fontFillColor = ccc3(125, 82, 28);

    const std::string text = invitationText(m_unit);
    CCLabelTTF* label = CCLabelTTF::createWithFontDefinition(text.c_str(), font);
    if (!label) return nullptr;
    // Anchored at the middle of its left edge, so the position fixes where the text begins and its
    // vertical centre. Its y of 390 is the icon's, which keeps the two level.
    label->setAnchorPoint(ccp(0.0f, 0.5f));
    label->setPosition(perResolution(330, 390));
    return label;
}

CCSprite* FeatureAlert::getLoadingIconSprite() {
    CCSprite* spinner = CCSprite::createWithSpriteFrameName("MainMenuLayer/loading.png");
    // One full turn every two seconds, for as long as the sprite runs its actions.
    if (spinner) spinner->runAction(CCRepeatForever::create(CCRotateBy::create(2.0f, 360.0f)));
    return spinner;
}
