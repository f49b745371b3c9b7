/*
 * Builds a modal pop-up layer that advertises one game, loads its icon in the background and acts
 * on the player's choice once it has closed. init assembles shadow, panel and menu, reload binds a
 * unit and starts the icon, and showInNode and dismiss run the animations. An icon comes from the
 * cache file or over HTTP; both routes meet in startIconWork, and collectIcon polls the loader
 * from the scheduler until the picture can become a sprite. m_showing and m_dismissing lock out
 * buttons and repeated calls while an animation runs. init must succeed before reload or
 * showInNode is of use.
 */
#include "RZKit/RZAdKit/RZAdAlertBase.h"

#include <strings.h>

#include <climits>
#include <cstring>

#include "RZKit/RZAdKit/RZAdIconLoader.h"
#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZAdKit/RZAdKitRequest.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "network/HttpClient.h"

using namespace engine;

namespace razorbill {

namespace {

bool hasUsableText(CCString* text) { return text && text->length() > 0; }

bool isHttpUrl(const char* url) {
    return url && (strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0);
}

// Where a sliding panel starts its show and ends its dismiss: half a window beyond the side it
// slides from. False for the types that do not slide.
bool slidAwayPoint(RZAdAlertAnimationType type, const CCSize& win, CCPoint* point) {
    const float w = win.width;
    const float h = win.height;
    switch (type) {
        // The panel is anchored at its centre, so a window-wide panel is just out of sight at
        // these points. In an 800 by 480 window, left gives (-400, 240), right (1200, 240), top
        // (400, 720) and bottom (400, -240).
        case kRZAdAlertAnimationLeft:
            *point = ccp(-w / 2, h / 2);
            return true;
        case kRZAdAlertAnimationRight:
            *point = ccp(w + w / 2, h / 2);
            return true;
        case kRZAdAlertAnimationTop:
            *point = ccp(w / 2, h + h / 2);
            return true;
        case kRZAdAlertAnimationBottom:
            *point = ccp(w / 2, -h / 2);
            return true;
        // These types leave the point unwritten; callers take the false result as the cue to pick
        // another animation.
        case kRZAdAlertAnimationFade:
        case kRZAdAlertAnimationScale:
        case kRZAdAlertAnimationElastic:
            break;
    }
    return false;
}

}  // namespace

RZAdAlertBase::RZAdAlertBase() = default;

RZAdAlertBase::~RZAdAlertBase() {
    CCLog("~RZAdAlertBase");
    // Whatever the scheduler held of this pop-up it has let go: only the thread is waited for.
    m_iconLoader.reset();
    // Balances the retain in reload. The node members are plain pointers held by the node tree, so
    // they are not released here.
    CC_SAFE_RELEASE(m_unit);
}

// One above the lowest int, because init gives the menu this value minus one. An override must
// stay above INT_MIN or that subtraction overflows.
int RZAdAlertBase::alertTouchPriority() { return INT_MIN + 1; }

int RZAdAlertBase::alertZorder() { return INT_MAX; }

bool RZAdAlertBase::isFetchableIconUrl(const char* url) { return isHttpUrl(url); }

// Decodes on the calling thread and drops the refusal reason. Unlike a picture from the loader's
// thread, the result is not scaled down to kIconPixels.
CCImage* RZAdAlertBase::createIconImage(const std::vector<char>& bytes) {
    std::string reason;
    CCImage* image = RZAdIconLoader::newIconImage(bytes, &reason);
    if (image) image->autorelease();
    return image;
}

RZAdKitRequest* RZAdAlertBase::createIconRequest(RZAdUnit* unit) {
    CCString* iconUrl = unit ? unit->getIconUrl() : nullptr;
    if (!hasUsableText(iconUrl) || !isFetchableIconUrl(iconUrl->getCString())) return nullptr;
    auto* request = new RZAdKitRequest();
    request->autorelease();
    // The unit travels with the request so that didLoadIcon can tell which game an answer belongs
    // to.
    request->setUserObject(unit);
    request->setRequestType(CCHttpRequest::kHttpGet);
    request->setUrl(iconUrl->getCString());
    request->setTimeout(kIconDownloadTimeout);
    return request;
}

bool RZAdAlertBase::init() {
    if (!CCLayer::init()) return false;
    setTouchMode(kCCTouchesOneByOne);
    setTouchPriority(alertTouchPriority());
    setTouchEnabled(true);

    m_shadowLayer = CCLayerColor::create(ccc4(0, 0, 0, 0));
    if (!m_shadowLayer) return false;
    m_shadowLayer->setPosition(CCPointZero);
    addChild(m_shadowLayer);

    m_background = getBGSprite();
    if (!m_background) return false;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    m_background->setAnchorPoint(ccp(0.5f, 0.5f));
    m_background->setPosition(ccp(win.width / 2, win.height / 2));
    // Lets a fade of the panel carry its menu, icon and text along; otherwise the children would
    // stay opaque while the panel fades.
    m_background->setCascadeOpacityEnabled(true);
    addChild(m_background);

    m_menu = CCMenu::create();
    if (!m_menu) return false;
    m_menu->setPosition(CCPointZero);
    // A lower number is served first, so the buttons get a touch before this layer claims it in
    // ccTouchBegan.
    m_menu->setTouchPriority(alertTouchPriority() - 1);
    // Order 1 keeps the buttons above the icon and description, which are added later at the
    // default order.
    m_background->addChild(m_menu, 1);

    if (CCMenuItem* close = getCloseMenuItem()) {
        close->setTarget(this, menu_selector(RZAdAlertBase::closeAction));
        m_menu->addChild(close);
    }
    // No unit is bound yet, so a skin's install and description getters must cope with getUnit()
    // being null. reload asks them again once there is one.
    m_installItem = getInstallMenuItem();
    if (m_installItem) {
        m_installItem->setTarget(this, menu_selector(RZAdAlertBase::installAction));
        m_menu->addChild(m_installItem);
    }
    m_descriptionNode = getDescriptionNode();
    if (m_descriptionNode) m_background->addChild(m_descriptionNode);
    return true;
}

void RZAdAlertBase::placeIcon(CCSprite* icon) {
    const CCSize box = getIconSize();
    const CCSize content = icon->getContentSize();
    icon->setAnchorPoint(ccp(0.5f, 0.5f));
    icon->setPosition(getIconPosition());
    // The axes are scaled separately, so the icon fills the box even if its proportions change:
    // 180 by 120 in a 90 by 90 box gives 0.5 and 0.75. An empty side is skipped to avoid dividing
    // by zero.
    if (content.width > 0) icon->setScaleX(box.width / content.width);
    if (content.height > 0) icon->setScaleY(box.height / content.height);
    m_background->addChild(icon);
}

void RZAdAlertBase::reload(RZAdUnit* unit) {
    if (!unit || !m_background) return;
    // The new unit is retained before the old one is released, in case the old one held it.
    // Reloading the same unit leaves the count alone but still rebuilds what follows.
    if (unit != m_unit) {
        unit->retain();
        CC_SAFE_RELEASE(m_unit);
        m_unit = unit;
    }

    // The getters take no unit, so m_unit has to be set before they are asked for new nodes.
    if (m_installItem) m_installItem->removeFromParentAndCleanup(true);
    m_installItem = getInstallMenuItem();
    if (m_installItem) {
        m_installItem->setTarget(this, menu_selector(RZAdAlertBase::installAction));
        m_menu->addChild(m_installItem);
    }

    if (m_descriptionNode) m_descriptionNode->removeFromParentAndCleanup(true);
    m_descriptionNode = getDescriptionNode();
    if (m_descriptionNode) m_background->addChild(m_descriptionNode);

    if (m_loadingSprite) {
        m_loadingSprite->removeFromParentAndCleanup(true);
        m_loadingSprite = nullptr;
    }
    if (m_iconSprite) {
        m_iconSprite->removeFromParentAndCleanup(true);
        m_iconSprite = nullptr;
    }

    // An earlier unit's loader must not deliver its picture into the new content. This can block
    // for a moment, since destroying the loader joins its thread.
    stopIconWork();
    CCString* iconFile = unit->getIconFile();
    if (iconFile && CCFileUtils::sharedFileUtils()->isFileExist(iconFile->getString())) {
        startIconWork(RZAdIconLoader::readCacheFile(iconFile->getString()), true);
        return;
    }
    downloadIcon();
}

void RZAdAlertBase::downloadIcon() {
    // Icon addresses come from the downloaded list: nothing but the web is fetched.
    RZAdKitRequest* request = createIconRequest(m_unit);
    // Without a fetchable address the panel simply stays without an icon, and no loading sprite is
    // put up.
    if (!request) return;
    // The skin may supply no loading sprite. One that is already on the panel is reused, and the
    // parent check below keeps it from being added twice.
    if (!m_loadingSprite) m_loadingSprite = getLoadingIconSprite();
    if (m_loadingSprite && !m_loadingSprite->getParent()) {
        m_loadingSprite->setAnchorPoint(ccp(0.5f, 0.5f));
        m_loadingSprite->setPosition(getIconPosition());
        m_background->addChild(m_loadingSprite);
    }
    request->setResponseCallback(this, httpresponse_selector(RZAdAlertBase::didLoadIcon));
    CCHttpClient::getInstance()->send(request);
}

void RZAdAlertBase::removeLoadingSprite() {
    if (!m_loadingSprite) return;
    m_loadingSprite->removeFromParentAndCleanup(true);
    m_loadingSprite = nullptr;
}

void RZAdAlertBase::didLoadIcon(CCHttpClient*, CCHttpResponse* response) {
    if (!response) return;
    auto* request = dynamic_cast<RZAdKitRequest*>(response->getHttpRequest());
    if (!request) return;
    auto* unit = dynamic_cast<RZAdUnit*>(request->getUserObject());
    // Drops late answers: after reload(A) and reload(B), A's answer finds B in m_unit. The loading
    // sprite is left alone because it now stands for B's download.
    if (!unit || unit != m_unit) return;
    if (!response->isSucceed()) {
        removeLoadingSprite();
        return;
    }
    // The bytes go to the loader's thread; the response has no more use for them.
    std::vector<char> bytes;
    bytes.swap(*response->getResponseData());
    CCString* iconFile = unit->getIconFile();
    startIconWork(RZAdIconLoader::decodeDownload(std::move(bytes), iconFile ? iconFile->getString() : ""),
                  false);
}

void RZAdAlertBase::startIconWork(std::unique_ptr<RZAdIconLoader> loader, bool fromCache) {
    // Keeps at most one loader and one scheduled collectIcon at a time.
    stopIconWork();
    m_iconLoader = std::move(loader);
    m_iconFromCache = fromCache;
    // Scheduled on the scheduler itself, so the picture arrives whether or not the pop-up is
    // on screen yet; the scheduler holds the pop-up until then.
    CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(RZAdAlertBase::collectIcon), this, 0, false);
}

void RZAdAlertBase::stopIconWork() {
    // A loader is present exactly while collectIcon is scheduled, so this one test covers both.
    if (!m_iconLoader) return;
    // This can drop the scheduler's hold on the pop-up while a member is still touched below, so
    // callers need a hold of their own; collectIcon takes one with retain().
    CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        schedule_selector(RZAdAlertBase::collectIcon), this);
    m_iconLoader.reset();
}

void RZAdAlertBase::collectIcon(float) {
    if (!m_iconLoader || !m_iconLoader->isDone()) return;
    std::string reason;
    // The picture comes autoreleased, so it outlives the loader that stopIconWork destroys below.
    CCImage* image = m_iconLoader->takeImage(&reason);
    const bool fromCache = m_iconFromCache;
    // May release the last hold on the pop-up but the caller's (the scheduler's own).
    retain();
    stopIconWork();
    // The retry cannot loop: a downloaded icon is started with fromCache false, so a second
    // refusal ends in the next branch.
    if (!image && fromCache) {
        // A damaged or planted cache file: the icon is fetched again and the file replaced.
        CCLog("RZAdAlertBase::collectIcon(): cached icon refused: %s", reason.c_str());
        downloadIcon();
    } else if (!image) {
        CCLog("RZAdAlertBase::collectIcon(): icon refused: %s", reason.c_str());
        removeLoadingSprite();
    } else {
        // A picture can come with a reason too, when it was decoded but could not be written to
        // the cache. It is shown all the same.
        if (!reason.empty()) CCLog("RZAdAlertBase::collectIcon(): icon %s", reason.c_str());
        removeLoadingSprite();
        showIconImage(image);
    }
    release();
}

void RZAdAlertBase::showIconImage(CCImage* image) {
    auto* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return;
    }
    CCSprite* icon = CCSprite::createWithTexture(texture);
    // The sprite holds the texture by now, so the reference from new is given up, whether or not a
    // sprite was made.
    texture->release();
    if (!icon) return;
    if (m_iconSprite) m_iconSprite->removeFromParentAndCleanup(true);
    m_iconSprite = icon;
    placeIcon(m_iconSprite);
}

void RZAdAlertBase::showInNode(CCNode* parent) {
    if (!parent || m_showing || m_dismissing) return;
    m_showing = true;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float w = win.width;
    const float h = win.height;

    m_shadowLayer->setOpacity(0);
    // The default 0.7 gives 178 of 255 after truncation. An override must stay within 0 to 1 for
    // the result to fit a byte.
    m_shadowLayer->runAction(CCFadeTo::create(0.5f, static_cast<GLubyte>(alertShadowOpacity() * 255)));
    setPosition(CCPointZero);

    CCPoint from;
    if (slidAwayPoint(m_animationType, win, &from)) {
        m_background->setPosition(from);
        m_background->runAction(CCEaseExponentialOut::create(CCMoveTo::create(0.5f, ccp(w / 2, h / 2))));
    } else if (m_animationType == kRZAdAlertAnimationFade) {
        m_background->setOpacity(0);
        m_background->runAction(CCFadeTo::create(0.5f, 255));
    } else if (m_animationType == kRZAdAlertAnimationElastic) {
        // The three steps take 0.2 + 0.15 + 0.15 = 0.5 seconds, ending together with the delay
        // that leads to didShow.
        m_background->setScale(0);
        m_background->runAction(CCSequence::create(CCScaleTo::create(0.2f, 1.1f),
                                                   CCScaleTo::create(0.15f, 0.9f),
                                                   CCScaleTo::create(0.15f, 1.0f), nullptr));
    } else {
        m_background->setScale(0);
        m_background->runAction(CCSequence::create(CCEaseSineOut::create(CCScaleTo::create(0.2f, 1.1f)),
                                                   CCEaseSineIn::create(CCScaleTo::create(0.2f, 1.0f)),
                                                   nullptr));
    }
    parent->addChild(this, alertZorder(), alertTag());
    // All the entrance animations last 0.5 seconds or less, so the buttons unlock once the panel
    // is at rest. A longer one needs a longer delay here.
    runAction(CCSequence::create(CCDelayTime::create(0.5f),
                                 CCCallFunc::create(this, callfunc_selector(RZAdAlertBase::didShow)),
                                 nullptr));
}

void RZAdAlertBase::dismiss() {
    // A call during the entrance is ignored, not queued; the caller has to ask again after
    // didShow.
    if (m_showing || m_dismissing) return;
    m_dismissing = true;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();

    float duration = 0.3f;
    CCPoint to;
    if (slidAwayPoint(m_animationType, win, &to)) {
        duration = 0.4f;
        m_background->runAction(CCEaseExponentialIn::create(CCMoveTo::create(duration, to)));
    } else if (m_animationType == kRZAdAlertAnimationFade) {
        m_background->runAction(CCFadeTo::create(duration, 0));
    } else {
        // 0.2 seconds of swelling and 0.1 of shrinking and fading add up to the 0.3 of duration,
        // which also times the shadow and didDismiss.
        m_background->runAction(CCSequence::create(
            CCScaleTo::create(0.2f, 1.1f),
            CCSpawn::create(CCFadeTo::create(0.1f, 0), CCScaleTo::create(0.1f, 0.8f), nullptr), nullptr));
    }
    m_shadowLayer->runAction(CCFadeTo::create(duration, 0));
    runAction(CCSequence::create(CCDelayTime::create(duration),
                                 CCCallFunc::create(this, callfunc_selector(RZAdAlertBase::didDismiss)),
                                 nullptr));
}

void RZAdAlertBase::closeAction(CCObject*) {
    if (m_showing || m_dismissing) return;
    m_chosenAction = 0;
    dismiss();
}

void RZAdAlertBase::installAction(CCObject*) {
    // Testing before the choice is stored means a tap during the exit cannot change what
    // didDismiss will act on.
    if (m_showing || m_dismissing) return;
    m_chosenAction = 1;
    dismiss();
}

// An override must still clear the flag, or dismiss and both buttons stay locked.
void RZAdAlertBase::didShow() { m_showing = false; }

void RZAdAlertBase::didDismiss() {
    // The choice is acted on after the exit animation. The helper is told of the click first,
    // whether or not a link can be opened afterwards.
    if (m_chosenAction == 1 && m_unit) {
        RZAdKitHelper::sharedAdKitHelper()->clickedToInstallAdUnit(kAdTypeFeatured, m_unit);
        CCString* appUrl = m_unit->getAppUrl();
        CCString* appID = m_unit->getAppID();
        if (hasUsableText(appUrl) && isHttpUrl(appUrl->getCString())) {
            RZOpenUrl(appUrl->getCString());
        } else if (appID && RZAdUnit::isValidAppID(appID->getCString())) {
            // No web link (or one we do not open): the store page of the game.
            RZOpenAppStore(appID->getCString());
        }
    }
    // Cleared before removal, so a pop-up that someone still holds can be shown again.
    m_dismissing = false;
    // Leaving the parent may drop the last reference; this hold keeps the object alive until
    // removal has returned. No member may be touched after the release.
    retain();
    removeFromParentAndCleanup(true);
    release();
}

// Claims the touch wherever it lands, so a tap beside the panel neither reaches the scene below
// nor closes the pop-up.
bool RZAdAlertBase::ccTouchBegan(CCTouch*, CCEvent*) { return true; }

void RZAdAlertBase::ccTouchMoved(CCTouch*, CCEvent*) {}

void RZAdAlertBase::ccTouchEnded(CCTouch*, CCEvent*) {}

void RZAdAlertBase::ccTouchCancelled(CCTouch*, CCEvent*) {}

}  // namespace razorbill
