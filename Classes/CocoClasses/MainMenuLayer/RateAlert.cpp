/*
 * Builds the rating prompt from the AlertPanel helpers: a picture with the text, a close button
 * and a rate button. The menu shows it when MainMenuLayer::countEntry() asks for it. Both buttons
 * dismiss the panel, but only a rating page that opened sets the didRate flag, which ends the
 * prompts in countEntry().
 */
#include "CocoClasses/MainMenuLayer/RateAlert.h"

#include "CocoClasses/AlertPanel.h"
#include "EngineExtension/FrameButton.h"
#include "EngineExtension/PanelLayout.h"
#include "Model/AppData.h"
#include "Model/DataSource.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;
using namespace razorbill;

namespace {

const char kPanelKey[] = "Common/AlertBg_1";

}  // namespace

RateAlert* RateAlert::create() { return AlertPanel::create<RateAlert>(kPanelKey); }

bool RateAlert::initWithBackgroundNode(CCNodeRGBA* panel) { return AlertPanel::init(this, panel); }

void RateAlert::load() { AlertPanel::loadSheets(this); }

void RateAlert::unload() { AlertPanel::unloadSheets(this, kPanelKey); }

bool RateAlert::createView() {
    if (!CCAlertBase::createView()) return false;
    setAnimationType(kCCAlertAnimationScale);
    const float half = AlertPanel::halfWidth(this);
    const bool chinese = AlertPanel::isChinese();

    // A missing frame drops just this item; the buttons below are created independently, so the
    // panel can still be closed.
    if (CCSprite* text = CCSprite::createWithSpriteFrameName(chinese ? "MainMenuLayer/rate-zh.png"
                                                                     : "MainMenuLayer/rate-en.png")) {
        text->setAnchorPoint(ccp(0.5f, 0.5f));
        text->setPosition(PanelLayout::byFit(ccp(half, 200), ccp(half, 96), ccp(half * 1.6f, 200)));
        addChild(text);
    }
    if (CCMenuItemSprite* close = FrameButton::createTinted("Common/button_close.png", this,
                                                            menu_selector(RateAlert::closeMenuItemAction))) {
        // One base point scaled per screen family.
        const CCPoint base = ccp(820, 580);
        // Placed from a fixed point, unlike the text and rate button, which are centred by the
        // panel's half width. The base (820, 580) becomes (393.6, 278.4) at 0.48 and (410, 290) at
        // 0.5.
        close->setPosition(PanelLayout::byResolution(base, ccp(base.x * 0.48f, base.y * 0.48f),
                                                     ccp(base.x * 0.5f, base.y * 0.5f)));
        boardMenu->addChild(close);
    }
    if (CCMenuItemSprite* rate = FrameButton::createTinted(
            chinese ? "MainMenuLayer/button_rate-zh.png" : "MainMenuLayer/button_rate-en.png", this,
            menu_selector(RateAlert::rateMenuItemAction))) {
        rate->setPosition(PanelLayout::byFit(ccp(half, 70), ccp(half, 33.6f), ccp(half * 1.6f, 70)));
        boardMenu->addChild(rate);
    }
    return true;
}

// Leaves didRate untouched, so the prompt returns when the play count next reaches a multiple of
// the interval.
void RateAlert::closeMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    dismiss(true);
}

void RateAlert::rateMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    // Kept in memory; written at the next save point. A page that did not open is no rating:
    // the prompt comes back after the next interval.
    if (RZGameCommon::openRateUrl()) DataSource::sharedDataSource()->getAppInfo()->setDidRate(true);
    // Runs whether or not the page opened, so the panel never stays up after this tap.
    dismiss(false);
}
