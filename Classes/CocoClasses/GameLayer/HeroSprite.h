#pragma once

#include "engine/base_nodes/CCNode.h"

namespace engine {
class CCAnimation;
class CCRepeatForever;
class CCSprite;
}  // namespace engine

// Pet number: selects the frames "Pet_<n>/..." and, on the play screen, the button
// (1 left, 2 right).
enum HeroType {
    kHeroType1 = 1,
    kHeroType2 = 2,
};

enum HeroStatus {
    kHeroStatusNone = 0,
    kHeroStatusReady = 1,
    kHeroStatusRunning = 2,
    kHeroStatusJumping = 3,
    kHeroStatusDead = 4,
};

// One running pet: a body and a shadow, a state, a vertical speed under gravity, a one-shot
// jump buffer and the foot box the play screen tests against the gaps. It is not scheduled
// itself: the play screen steps it once per frame.
class HeroSprite : public engine::CCNode {
public:
    HeroSprite() = default;
    ~HeroSprite() override;

    static HeroSprite* createWithType(HeroType type);
    bool initWithType(HeroType type);

    void update(float dt) override;
    void draw() override;

    virtual bool isShouldJump() { return shouldJump; }
    virtual void setShouldJump(bool value) { shouldJump = value; }
    virtual void markShouldJump() { shouldJump = true; }
    virtual void clearShouldJump() { shouldJump = false; }
    // The foot box, in the pet's own coordinates.
    virtual engine::CCRect getHeroRect() { return heroRect; }
    virtual HeroStatus getHeroStatus() { return heroStatus; }
    virtual void setHeroStatus(HeroStatus status) { heroStatus = status; }

    void run();
    // Ready or running: jumps. Jumping: a request while falling is kept for after the landing,
    // one while rising is dropped. Dead: nothing.
    void jump();
    void die();

    HeroType getHeroType() const { return heroType; }
    float getVelocity() const { return velocity; }
    float getJumpSpeed() const { return jumpSpeed; }
    float getGravity() const { return gravity; }
    engine::CCSprite* getBodySprite() const { return bodySprite; }
    engine::CCSprite* getShadowSprite() const { return shadowSprite; }

private:
    // The pet's body shows its jump frame, when the sheet has one.
    void showJumpFrame();

    bool shouldJump = false;
    engine::CCRect heroRect;
    HeroStatus heroStatus = kHeroStatusNone;
    engine::CCSprite* bodySprite = nullptr;
    engine::CCAnimation* runAnimation = nullptr;
    float jumpSpeed = 0.f;
    float gravity = 0.f;
    float velocity = 0.f;
    HeroType heroType = kHeroType1;
    engine::CCSprite* shadowSprite = nullptr;
    // The running cycle over runAnimation, made once: every landing restarts it, so steady
    // play makes no new actions.
    engine::CCRepeatForever* runCycle = nullptr;
};
