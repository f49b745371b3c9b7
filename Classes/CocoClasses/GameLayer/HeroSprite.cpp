/*
 * Moves one pet through ready, running, jumping and dead. jump gives it an upward speed, update
 * bends that speed under gravity and shifts the node, and run puts it back on its feet once the
 * caller has found a landing; nothing here tests for ground. A jump asked for on the way down
 * waits in shouldJump for the caller to read and clear. run, jump and die change picture, shadow
 * and status together, whereas setHeroStatus changes the status alone.
 */
#include "CocoClasses/GameLayer/HeroSprite.h"

#include <cstdio>

#include "EngineExtension/AnimationUtil.h"
#include "EngineExtension/CreateInitialised.h"
#include "GameSound/GameSound.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZResolutionHelper.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

using namespace engine;
using razorbill::RZResNumber;
using razorbill::RZResPoint;

namespace {

float resFloat(int phone, int tablet) {
    // Fit types 0, 1, 2, 5, others (tablets), and the value in the pixels of type 7.
    return RZResNumber::create(phone, phone, 0, 0, tablet, tablet)->floatValue();
}

}  // namespace

HeroSprite::~HeroSprite() {
    CC_SAFE_RELEASE(runCycle);
    CC_SAFE_RELEASE(runAnimation);
}

HeroSprite* HeroSprite::createWithType(HeroType type) {
    return createInitialised<HeroSprite>(&HeroSprite::initWithType, type);
}

bool HeroSprite::initWithType(HeroType type) {
    heroType = type;
    // On phones a jump rises for 350 / 1400 = 0.25 s to about 44 points and is back at its
    // starting height after 0.5 s. On tablets 800 / 3000 gives about 0.27 s and 107 points.
    gravity = resFloat(-1400, -3000);
    jumpSpeed = resFloat(350, 800);

    char name[64];
    std::snprintf(name, sizeof name, "Pet_%d/run_0.png", static_cast<int>(type));
    bodySprite = CCSprite::createWithSpriteFrameName(name);
    // An empty sprite replaces a missing frame, so the other methods can use bodySprite without a
    // null test.
    if (!bodySprite) bodySprite = CCSprite::create();
    bodySprite->setAnchorPoint(CCPointZero);
    bodySprite->setPosition(CCPointZero);
    addChild(bodySprite, 1);
    setContentSize(bodySprite->getContentSize());

    std::snprintf(name, sizeof name, "Pet_%d/run_", static_cast<int>(type));
    runAnimation = AnimationUtil::createAnimationWithFameName(name, 0.12f, false);
    CC_SAFE_RETAIN(runAnimation);
    if (runAnimation) {
        runCycle = CCRepeatForever::create(CCAnimate::create(runAnimation));
        // Retained because jump and die stop the body's actions, which would otherwise drop the
        // last reference to the cycle.
        runCycle->retain();
    }

    shadowSprite = CCSprite::createWithSpriteFrameName("GameLayer/shadow.png");
    if (!shadowSprite) shadowSprite = CCSprite::create();
    shadowSprite->setAnchorPoint(ccp(0.5f, 0.f));
    RZResPoint* shadowPoint = RZResPoint::create();
    shadowPoint->setPoint(ccp(95, -2), razorbill::kRZFitResolution768x1024);
    shadowPoint->setPoint(ccp(48, -0.5f), razorbill::kRZFitResolution320x480);
    shadowPoint->setPoint(ccp(48, -0.5f), razorbill::kRZFitResolution320x568);
    shadowPoint->setPoint(ccp(95, -1), razorbill::kRZResolution768x1280);
    shadowSprite->setPosition(shadowPoint->getPoint());
    addChild(shadowSprite, 0);

    // Needs the content size set above for its height. The box spans x 40 to 57 on phones and 80
    // to 115 on tablets.
    heroRect = CCRect(resFloat(40, 80), 0, resFloat(17, 35), getContentSize().height);
    heroStatus = kHeroStatusReady;
    return true;
}

void HeroSprite::draw() { CCNode::draw(); }

void HeroSprite::run() {
    // Without this return a second call would hand the sprite an action that is already running on
    // it.
    if (heroStatus == kHeroStatusRunning) return;
    heroStatus = kHeroStatusRunning;
    shadowSprite->setVisible(true);
    if (runCycle) bodySprite->runAction(runCycle);
}

void HeroSprite::jump() {
    switch (heroStatus) {
        case kHeroStatusDead:
            return;
        case kHeroStatusJumping:
            // Speed is negative on the way down. Exactly 0, at the top of the jump, still counts
            // as rising and the request is dropped.
            if (velocity < 0) shouldJump = true;
            return;
        default:
            break;
    }
    RZJournal("game", "jump", {{"pet", heroType == kHeroType1 ? "left" : "right"}});
    GameSound::sharedGameSound()->playEffect(kSoundEffectJump, false);
    heroStatus = kHeroStatusJumping;
    velocity = jumpSpeed;
    shadowSprite->setVisible(false);
    bodySprite->stopAllActions();
    showJumpFrame();
}

void HeroSprite::die() {
    if (heroStatus == kHeroStatusDead) return;
    heroStatus = kHeroStatusDead;
    shadowSprite->setVisible(false);
    bodySprite->stopAllActions();
    showJumpFrame();
}

void HeroSprite::update(float dt) {
    // A dead pet is still moved, so it keeps falling for as long as the caller steps it; ready and
    // running pets keep their height.
    if (heroStatus != kHeroStatusJumping && heroStatus != kHeroStatusDead) return;
    // Semi-implicit Euler: speed first, then the position with the new speed.
    velocity += dt * gravity;
    // On phones at 1/60 s the first step of a jump slows 350 to about 326.7 and lifts the pet by
    // about 5.4 points.
    setPosition(getPositionX(), getPositionY() + velocity * dt);
}

void HeroSprite::showJumpFrame() {
    char name[32];
    std::snprintf(name, sizeof name, "Pet_%d/jump.png", static_cast<int>(heroType));
    if (CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) {
        bodySprite->setDisplayFrame(frame);
    }
}
