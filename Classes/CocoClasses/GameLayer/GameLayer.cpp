/*
 * Runs the play screen, where two pets run over a moving row of items and each jumps by its own
 * button until one falls into a gap. A touch while isStopped is set calls startPlay, which
 * schedules update. Each frame then moves pets and items, advances the clock and gives each pet to
 * stepHero, which compares its feet with its own list of gaps. A fall leads, half a second later,
 * to showGameOverAlert, which sets isStopped again. Pausing leaves that flag alone and switches
 * off the frame update, touches, menu and items instead.
 */
#include "CocoClasses/GameLayer/GameLayer.h"

#include "CocoClasses/GameLayer/GameOverAlert.h"
#include "CocoClasses/GameLayer/HeroSprite.h"
#include "CocoClasses/GameLayer/ItemLayer.h"
#include "CocoClasses/GameLayer/PauseAlert.h"
#include "CocoClasses/GameLayer/TimeText.h"
#include "EngineExtension/CCLabelSpriteFrame.h"
#include "EngineExtension/CreateInitialised.h"
#include "EngineExtension/FrameButton.h"
#include "Model/DataSource.h"
#include "Model/GameData.h"
#include "RZKit/RZSupport/RZAdController.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCInteger.h"
#include "engine/cocoa/CCSet.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouch.h"

using namespace engine;
using namespace razorbill;

namespace {

// load and unload both walk this list, so a sheet added here is loaded and released without
// further changes.
const char* const kSheetKeys[] = {"GameLayer/GameLayer", "GameLayer/GameLayerBg_1", "GameLayer/GameLayerBg_2",
                                  "GameLayer/Pet_1",     "GameLayer/Pet_2",         "GameLayer/Item"};

// On this screen the banner does not move the pause button: addPauseButton and both banner
// callbacks leave its height out.
bool isTallPhone() { return RZResolutionHelper::sharedResolutionHelper()->getFitResolutionType() == 1; }

// The pause button's distance from the window's top-right corner.
CCPoint pauseOffset() {
    RZResPoint* point = RZResPoint::create();
    point->setPoint(ccp(-110, -110), kRZResolution1536x2048);
    point->setPoint(ccp(-54, -60), kRZResolution640x960);
    point->setPoint(ccp(-54, -60), kRZResolution640x1136);
    point->setPoint(ccp(-72, -56), kRZResolution768x1280);
    return point->getPoint();
}

// The test is made in the button's own space, so it holds wherever the button is placed. A missing
// button is never hit, which is why ccTouchesBegan can use the item without a null check.
bool touchInside(CCMenuItemSprite* item, const CCPoint& location) {
    if (!item) return false;
    const CCPoint local = item->convertToNodeSpace(location);
    const CCSize size = item->getContentSize();
    return CCRect(0, 0, size.width, size.height).containsPoint(local);
}

}  // namespace

GameLayer::~GameLayer() { CCLog("~GameLayer"); }

// A layer that fails to build leaves the scene empty; the caller gets a scene in either case.
CCScene* GameLayer::scene() {
    CCScene* scene = CCScene::create();
    if (GameLayer* layer = GameLayer::create()) scene->addChild(layer);
    return scene;
}

GameLayer* GameLayer::create() { return createInitialised<GameLayer>(&GameLayer::init); }

// The sheets must be loaded before createView, which builds its sprites from their frames.
bool GameLayer::init() {
    if (!CCLayerBoard::init()) return false;
    load();
    return createView();
}

void GameLayer::load() {
    CCLayerBoard::load();
    for (const char* key : kSheetKeys) loadTextureForKey(key);
}

// Called by the alerts' way out to the main menu while this layer is still on screen, so nothing
// may ask for new frames from these sheets afterwards.
void GameLayer::unload() {
    for (const char* key : kSheetKeys) unloadTextureForKey(key);
    CCLayerBoard::unload();
}

// The offsets are negative and measured from the top-right corner, and the banner pushes the
// button further down. A window of 320 by 480 with offset (-54, -60) and a banner of 50 gives
// (266, 370).
CCPoint GameLayer::pauseButtonPosition(float bannerHeight) {
    const CCSize win = getWinSize();
    const CCPoint offset = pauseOffset();
    return ccp(win.width + offset.x, win.height + offset.y - bannerHeight);
}

bool GameLayer::createView() {
    if (!CCLayerBoard::createView()) return false;
    // Needed for keyBackClicked to be called.
    setKeypadEnabled(true);
    setBackgroundNode(CCSprite::create("GameLayer/GameLayerBg_1.pvr.ccz"));
    addGroundAndPets();
    addJumpButtons();
    addPauseButton();
    addReadyPrompt();
    addTimeLabel();
    // All touches arrive together in one set, so both thumbs can hold their buttons at the same
    // time.
    setTouchMode(kCCTouchesAllAtOnce);
    setTouchEnabled(true);
    return true;
}

void GameLayer::addGroundAndPets() {
    const CCSize win = getWinSize();
    itemLayer = ItemLayer::create();
    itemLayer->setAnchorPoint(CCPointZero);
    itemLayer->setPosition(CCPointZero);
    addChild(itemLayer, 0);
    // The item layer has to exist before the pets, because its item height is the ground they
    // stand on. The same height is the landing line in stepHero.
    const float groundLine = itemLayer->getItemHeight();

    heroSprite_1 = HeroSprite::createWithType(kHeroType1);
    heroSprite_1->setAnchorPoint(CCPointZero);
    heroSprite_1->setPosition(ccp(0.1f * win.width, groundLine));
    addChild(heroSprite_1, 1);
    heroSprite_2 = HeroSprite::createWithType(kHeroType2);
    heroSprite_2->setAnchorPoint(CCPointZero);
    heroSprite_2->setPosition(ccp(0.3f * win.width, groundLine));
    addChild(heroSprite_2, 1);
}

// The jump buttons sit in the bottom corners (20 points in on the tall phone); the layer
// tracks their touches itself.
void GameLayer::addJumpButtons() {
    const float W = getWinSize().width;
    // Both jump buttons are children of the layer and not of boardMenu: a menu follows a single
    // touch at a time, so two buttons in it could not be pressed together.
    jumpMenuItem_1 = FrameButton::create("GameLayer/left_jump_1.png", "GameLayer/left_jump_2.png", this,
                                         menu_selector(GameLayer::jumpMenuItemAction_1));
    if (jumpMenuItem_1) {
        const CCSize size = jumpMenuItem_1->getContentSize();
        // Half the size places a centred button flush with the corner. A button of 80 by 60 sits
        // at (40, 30), or at (60, 30) on the tall phone; with a window 320 wide its right-hand
        // twin sits at 280 or 260.
        const float w = size.width / 2, h = size.height / 2;
        RZResPoint* point = RZResPoint::create();
        point->setPoint(ccp(w, h), kRZFitResolution768x1024);
        point->setPoint(ccp(w, h), kRZFitResolution320x480);
        point->setPoint(ccp(w + 20, h), kRZFitResolution320x568);
        point->setPoint(ccp(w * 1.6f + 20, h * 1.6f), kRZResolution768x1280);
        jumpMenuItem_1->setPosition(point->getPoint());
        addChild(jumpMenuItem_1, 0);
    }
    jumpMenuItem_2 = FrameButton::create("GameLayer/right_jump_1.png", "GameLayer/right_jump_2.png", this,
                                         menu_selector(GameLayer::jumpMenuItemAction_2));
    if (jumpMenuItem_2) {
        const CCSize size = jumpMenuItem_2->getContentSize();
        const float w = size.width / 2, h = size.height / 2;
        RZResPoint* point = RZResPoint::create();
        point->setPoint(ccp(W - w, h), kRZFitResolution768x1024);
        point->setPoint(ccp(W - w, h), kRZFitResolution320x480);
        point->setPoint(ccp(W - w - 20, h), kRZFitResolution320x568);
        point->setPoint(ccp((W - w) * 1.6f - 20, h * 1.6f), kRZResolution768x1280);
        jumpMenuItem_2->setPosition(point->getPoint());
        addChild(jumpMenuItem_2, 0);
    }
}

void GameLayer::addPauseButton() {
    pauseMenuItem = FrameButton::create("GameLayer/button_pause_1.png", "GameLayer/button_pause_2.png", this,
                                        menu_selector(GameLayer::pauseMenuItemAction));
    // The other methods that move the button check for null as well, so play goes on without it.
    if (!pauseMenuItem) return;
    // Covers a banner that is already showing when the view is built; later changes arrive through
    // willChangeToAdUI and willChangeToNormalUI.
    float banner = 0;
    if (!isTallPhone() && RZAdController::isDisplayingBannerAd())
        banner = RZAdController::getBannerAdHeight();
    pauseMenuItem->setPosition(pauseButtonPosition(banner));
    boardMenu->addChild(pauseMenuItem);
}

// The ready prompt in the player's language, breathing until the first touch.
void GameLayer::addReadyPrompt() {
    const CCSize win = getWinSize();
    const bool chinese = RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese;
    readySprite =
        CCSprite::createWithSpriteFrameName(chinese ? "GameLayer/ready-zh.png" : "GameLayer/ready-en.png");
    // An empty sprite takes the place of a missing frame, so the set-up below needs no null
    // checks.
    if (!readySprite) readySprite = CCSprite::create();
    readySprite->setAnchorPoint(ccp(0.5f, 0.5f));
    readySprite->setPosition(ccp(win.width / 2, win.height / 2));
    addChild(readySprite, 10);
    // The starting scale shows only in the first swell. After that the prompt swings between 1.05
    // and 0.95, two seconds a round.
    readySprite->setScale(0.8f);
    readySprite->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(
        CCSequence::create(CCEaseSineInOut::create(CCScaleTo::create(1.0f, 1.05f)),
                           CCEaseSineInOut::create(CCScaleTo::create(1.0f, 0.95f)), nullptr))));
}

void GameLayer::addTimeLabel() {
    timeLabel = CCLabelSpriteFrame::create("00:00.00", "GameLayer/time/", "GameLayer/GameLayer.pvr.ccz");
    if (!timeLabel) return;
    // Anchored at its left edge, the text keeps its starting point when its width changes with the
    // digits.
    timeLabel->setAnchorPoint(ccp(0, 0.5f));
    RZResPoint* position = RZResPoint::create();
    position->setPoint(ccp(48, 1446), kRZResolution1536x2048);
    position->setPoint(ccp(20, 600), kRZResolution640x960);
    position->setPoint(ccp(20, 600), kRZResolution640x1136);
    position->setPoint(ccp(28, 722), kRZResolution768x1280);
    timeLabel->setPosition(position->getPoint());
    RZResPoint* offset = RZResPoint::create();
    offset->setPoint(ccp(-5, 0), kRZFitResolution768x1024);
    offset->setPoint(ccp(-3, 0), kRZFitResolution320x480);
    offset->setPoint(ccp(-3, 0), kRZFitResolution320x568);
    offset->setPoint(ccp(-5, 0), kRZResolution768x1280);
    timeLabel->setCharacterOffset(offset->getPoint());
    addChild(timeLabel, 0);
}

void GameLayer::onEnter() {
    CCLayerBoard::onEnter();
    // A keyboard's thumbs press the two jump buttons and the tap that starts the run.
    if (jumpMenuItem_1)
        RZSetThumbKeyPoint(kRZThumbKeyLeft, jumpMenuItem_1->getPositionX(), jumpMenuItem_1->getPositionY());
    if (jumpMenuItem_2)
        RZSetThumbKeyPoint(kRZThumbKeyRight, jumpMenuItem_2->getPositionX(), jumpMenuItem_2->getPositionY());
    // The start key is offered only while no run is going on; startPlay takes it away again.
    if (isStopped) RZSetThumbKeyPoint(kRZThumbKeyStart, getWinSize().width / 2, getWinSize().height / 2);
}

void GameLayer::onEnterTransitionDidFinish() {
    CCLayerBoard::onEnterTransitionDidFinish();
    RZAdController::showBannerAd(kAdAnimationTop, RZGameCommon::isRunOniPad() ? 276 : 160, 0);
    // A full-screen advertisement on every third entry into the menu or the play screen.
    GameUser* user = DataSource::sharedDataSource()->getGameUser();
    // A stored 0 becomes 1 and a stored 1 becomes 2; a stored 2 gives 3, which shows the
    // advertisement and puts the counter back to 0.
    const int index = user->getShowInterstitialAdIndex() + 1;
    if (index % 3 == 0) {
        user->setShowInterstitialAdIndex(0);
        RZAdController::showInterstitialAd();
    } else {
        user->setShowInterstitialAdIndex(index);
    }
}

void GameLayer::onExit() {
    for (int key : {kRZThumbKeyLeft, kRZThumbKeyRight, kRZThumbKeyStart}) RZClearThumbKeyPoint(key);
    releaseJumpButtons();
    CCLayerBoard::onExit();
}

// An id of -1 marks a button as free, and ccTouchesBegan lets a new finger take a button only in
// that state.
void GameLayer::releaseJumpButtons() {
    // Without this a finger still down when play pauses or the screen goes would hold its
    // button for good: its end never reaches a layer whose touches are off.
    jumpTouchId_1 = -1;
    jumpTouchId_2 = -1;
    if (jumpMenuItem_1) jumpMenuItem_1->unselected();
    if (jumpMenuItem_2) jumpMenuItem_2->unselected();
}

void GameLayer::startPlay() {
    RZJournal("game", "start");
    RZClearThumbKeyPoint(kRZThumbKeyStart);
    isStopped = false;
    if (readySprite) readySprite->setVisible(false);
    heroSprite_1->run();
    heroSprite_2->run();
    // Unscheduling first makes sure the update is registered once, whatever state the layer was
    // in; resume does the same.
    unscheduleUpdate();
    scheduleUpdate();
    setTouchEnabled(true);
    boardMenu->setEnabled(true);
    itemLayer->start();
}

void GameLayer::ccTouchesBegan(CCSet* touches, CCEvent*) {
    if (isStopped) {
        // The touch that starts the run is used up here, so it does not also make a pet jump when
        // it lands on a button.
        startPlay();
        return;
    }
    // Each button belongs to the first finger that hits it, remembered by touch id, and one finger
    // can take only one button. A second finger on a held button is ignored.
    for (CCObject* object : *touches) {
        auto* touch = static_cast<CCTouch*>(object);
        const CCPoint location = touch->getLocation();
        if (jumpTouchId_1 < 0 && touchInside(jumpMenuItem_1, location)) {
            jumpTouchId_1 = touch->getID();
            // Fires the jump as the finger lands, where a menu would wait for it to lift.
            jumpMenuItem_1->activate();
            jumpMenuItem_1->selected();
        } else if (jumpTouchId_2 < 0 && touchInside(jumpMenuItem_2, location)) {
            jumpTouchId_2 = touch->getID();
            jumpMenuItem_2->activate();
            jumpMenuItem_2->selected();
        }
    }
}

// A finger that slides off its button keeps holding it until it lifts.
void GameLayer::ccTouchesMoved(CCSet*, CCEvent*) {}

void GameLayer::ccTouchesEnded(CCSet* touches, CCEvent*) {
    for (CCObject* object : *touches) {
        // Matched by id and not by position, so a finger lifted anywhere on the screen frees the
        // button it took.
        const int id = static_cast<CCTouch*>(object)->getID();
        if (id == jumpTouchId_1) {
            jumpTouchId_1 = -1;
            if (jumpMenuItem_1) jumpMenuItem_1->unselected();
        }
        if (id == jumpTouchId_2) {
            jumpTouchId_2 = -1;
            if (jumpMenuItem_2) jumpMenuItem_2->unselected();
        }
    }
}

// A cancelled touch has to free its button too, or the stale id would bar every later finger from
// it.
void GameLayer::ccTouchesCancelled(CCSet* touches, CCEvent* event) { ccTouchesEnded(touches, event); }

void GameLayer::jumpMenuItemAction_1(CCObject*) {
    if (!isStopped) heroSprite_1->jump();
}

void GameLayer::jumpMenuItemAction_2(CCObject*) {
    if (!isStopped) heroSprite_2->jump();
}

void GameLayer::pauseMenuItemAction(CCObject*) {
    // After a fall the game over alert is already on its way, so no pause alert may open in the
    // half second before it.
    if (heroSprite_1->getHeroStatus() == kHeroStatusDead || heroSprite_2->getHeroStatus() == kHeroStatusDead)
        return;
    playEffect(kSoundEffectButtonTap);
    pause();
    RZJournal("game", "pause");
    if (PauseAlert* alert = PauseAlert::create()) alert->showInNode(this, true);
}

// isStopped keeps its value here. Were it set, the first tap after resume would be taken for the
// start of a run and go to startPlay.
void GameLayer::pause() {
    unscheduleUpdate();
    setTouchEnabled(false);
    boardMenu->setEnabled(false);
    itemLayer->pause();
    releaseJumpButtons();
}

// If the pause came before the run began, update is scheduled here all the same but returns at
// once while isStopped is set.
void GameLayer::resume() {
    RZJournal("game", "resume");
    unscheduleUpdate();
    scheduleUpdate();
    setTouchEnabled(true);
    boardMenu->setEnabled(true);
    itemLayer->resume();
}

// The alert on screen decides what the key does: over the game over alert it restarts, over the
// pause alert it goes to the main menu, and with neither open it pauses.
void GameLayer::keyBackClicked() {
    if (auto* gameOver = dynamic_cast<GameOverAlert*>(getChildByTag(kAlertTagGameOver))) {
        gameOver->restartMenuItemAction(nullptr);
    } else if (auto* paused = dynamic_cast<PauseAlert*>(getChildByTag(kAlertTagAlertBase))) {
        paused->mainMenuItemAction(nullptr);
    } else {
        pauseMenuItemAction(nullptr);
    }
}

// Gaps are item indexes, turned into positions by item width and scroll offset. With width 100 and
// offset -250, index 3 spans 50 to 150. Feet from 60 to 120 lie wholly inside and fall; from 40 to
// 100 the left edge still has ground; from 90 to 160 the gap counts as passed. The list must run
// from left to right, because the walk stops at the first gap not yet passed.
GameLayer::GapWalk GameLayer::walkGaps(CCArray* gaps, double footLeft, double footRight, double itemWidth,
                                       double offsetX) {
    GapWalk walk;
    if (!gaps) return walk;
    for (CCObject* object : *gaps) {
        const double gapLeft = static_cast<CCInteger*>(object)->getValue() * itemWidth + offsetX;
        const double gapRight = gapLeft + itemWidth;
        if (footRight - gapRight > kEpsilon) {
            ++walk.passed;  // behind the pet
            continue;
        }
        walk.gapAhead = true;
        walk.falls = footLeft - gapLeft > kEpsilon && gapRight - footRight > kEpsilon;
        break;
    }
    return walk;
}

// Answers true only in the frame in which this pet falls. A pet that is neither running nor
// jumping, such as a dead one, is left as it is.
bool GameLayer::stepHero(HeroSprite* hero, CCArray* gaps) {
    const double groundLine = itemLayer->getItemHeight();
    switch (hero->getHeroStatus()) {
        case kHeroStatusJumping:
            // The pet's own update must have run before this test: a jumping pet still at ground
            // height counts as landed and would be set running again. Setting the height to the
            // ground line removes any overshoot below it.
            if (hero->getPositionY() - groundLine < kEpsilon) {
                hero->setPosition(ccp(hero->getPositionX(), static_cast<float>(groundLine)));
                hero->run();
            }
            // Gaps are not looked at in the air. Those flown over are counted as passed in the
            // first running frame after landing.
            return false;
        case kHeroStatusRunning: {
            if (gaps->count() == 0) return false;
            const CCRect box = hero->getHeroRect();
            const double footLeft = static_cast<double>(hero->getPositionX()) + box.origin.x;
            const double footRight = footLeft + box.size.width;
            const GapWalk walk = walkGaps(gaps, footLeft, footRight, itemLayer->getItemWidth(),
                                          itemLayer->getItemLayerOffsetX());
            if (walk.falls) {
                char time[32];
                TimeText::formatElapsed(elapsedTime, time, sizeof time);
                RZJournal("game", "fall",
                          {{"pet", hero->getHeroType() == kHeroType1 ? "left" : "right"}, {"time", time}});
                hero->die();
                itemLayer->addBehindBlocks(hero);
                // The layer keeps updating during this delay, so pets and items go on moving until
                // showGameOverAlert stops them.
                runAction(CCSequence::create(
                    CCDelayTime::create(0.5f),
                    CCCallFunc::create(this, callfunc_selector(GameLayer::showGameOverAlert)), nullptr));
                return true;
            }
            // gapAhead is true for any gap not yet passed, however far off. The request is cleared
            // before the jump so that it is used once.
            if (walk.gapAhead && hero->isShouldJump()) {
                hero->clearShouldJump();
                hero->jump();
            }
            // The passed gaps are the first ones in the list, so taking index 0 that many times
            // removes exactly them. It is done after the walk because removing during the loop
            // would disturb the iteration.
            for (unsigned int i = 0; i < walk.passed; ++i) gaps->removeObjectAtIndex(0);
            return false;
        }
        default:
            return false;
    }
}

void GameLayer::update(float dt) {
    if (isStopped) return;
    // Everything moves first, so the gap tests below see pets and items at the positions of the
    // same frame.
    heroSprite_1->update(dt);
    heroSprite_2->update(dt);
    itemLayer->update(dt);

    // The clock stands still once either pet is dead, so the time stored by showGameOverAlert is
    // the time of the fall, without the delay after it.
    if (heroSprite_1->getHeroStatus() != kHeroStatusDead &&
        heroSprite_2->getHeroStatus() != kHeroStatusDead) {
        elapsedTime += dt;
        if (timeLabel) {
            char text[32];
            TimeText::formatElapsed(elapsedTime, text, sizeof text);
            timeLabel->setString(text);
        }
    }
    // When the first pet falls in this frame the second is not tested, so one frame starts at most
    // one game over.
    if (stepHero(heroSprite_1, itemLayer->getFallItemArray_1())) return;
    stepHero(heroSprite_2, itemLayer->getFallItemArray_2());
}

void GameLayer::showGameOverAlert() {
    CCLog("showGameOverAlert");
    // The second pet may fall while the first one's delay is running, which brings a second call;
    // it ends here, and the time is stored and the alert opened once.
    if (isStopped) return;
    isStopped = true;
    boardMenu->setEnabled(false);
    unscheduleUpdate();
    itemLayer->pause();
    if (getChildByTag(kAlertTagGameOver)) return;
    // The time goes into the user data before the alert is created, so it is there for the alert
    // to read while it builds its view.
    DataSource::sharedDataSource()->getGameUser()->setTime(TimeText::toHundredths(elapsedTime));
    RZJournal("game", "game-over");
    if (GameOverAlert* alert = GameOverAlert::create()) {
        alert->setTag(kAlertTagGameOver);
        alert->showInNode(this, true);
    }
}

void GameLayer::willChangeToAdUI() {
    if (isTallPhone()) return;
    const float banner = RZAdController::getBannerAdHeight();
    CCLog("bannerAdHeight==%f", banner);
    if (!pauseMenuItem) return;
    // Drops a move that is still under way, so two moves never pull at the button together. The
    // target is worked out from the window and not from the current position, so repeated calls do
    // not add up.
    pauseMenuItem->stopAllActions();
    pauseMenuItem->runAction(CCEaseSineIn::create(CCMoveTo::create(0.5f, pauseButtonPosition(banner))));
}

// The way back after willChangeToAdUI: a banner height of 0 gives the button's plain place below
// the corner.
void GameLayer::willChangeToNormalUI() {
    if (isTallPhone() || !pauseMenuItem) return;
    pauseMenuItem->stopAllActions();
    pauseMenuItem->runAction(CCEaseSineIn::create(CCMoveTo::create(0.5f, pauseButtonPosition(0))));
}
