#pragma once

#include "EngineExtension/CCLayerBoard.h"

class HeroSprite;
class ItemLayer;

namespace engine {
class CCArray;
class CCLabelSpriteFrame;
class CCMenuItemSprite;
class CCScene;
class CCSprite;
}  // namespace engine

// Tag of the game-over alert in the play layer.
constexpr int kAlertTagGameOver = 7987;

// The play screen: the scrolling ground, the two pets, the left and right jump buttons, the
// pause button, the ready prompt and the running time. The first touch starts play; each frame
// steps the pets and the ground, counts the time, lands jumping pets and tests running ones
// against the next gap; a fall opens the game-over alert 0.5 s later.
class GameLayer : public CCLayerBoard {
public:
    // What walking a pet's gap list found.
    struct GapWalk {
        unsigned int passed = 0;  // leading entries that lie behind the pet
        bool gapAhead = false;    // a gap not yet passed is in the list
        bool falls = false;       // the foot box lies wholly inside that gap
    };

    // Single-precision epsilon: the tolerance of the landing and gap tests.
    static constexpr double kEpsilon = 1.1920929e-07;

    GameLayer() = default;
    ~GameLayer() override;

    static engine::CCScene* scene();
    static GameLayer* create();

    void update(float dt) override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void ccTouchesBegan(engine::CCSet* touches, engine::CCEvent* event) override;
    void ccTouchesMoved(engine::CCSet* touches, engine::CCEvent* event) override;
    void ccTouchesEnded(engine::CCSet* touches, engine::CCEvent* event) override;
    void ccTouchesCancelled(engine::CCSet* touches, engine::CCEvent* event) override;
    void keyBackClicked() override;
    void willChangeToAdUI() override;
    void willChangeToNormalUI() override;
    void load() override;
    void unload() override;
    bool createView() override;

    void jumpMenuItemAction_1(engine::CCObject* sender);
    void jumpMenuItemAction_2(engine::CCObject* sender);
    void pauseMenuItemAction(engine::CCObject* sender);
    // Freezes play; a finger holding a jump button lets go of it.
    void pause();
    void resume();
    void showGameOverAlert();

    // Walks the gap column numbers (CCInteger, ascending) against a foot box, all in double:
    // after an hour the ground has moved about a million points, where float sums of column
    // positions are off by a good part of a point.
    static GapWalk walkGaps(engine::CCArray* gaps, double footLeft, double footRight, double itemWidth,
                            double offsetX);

    HeroSprite* getHeroSprite_1() const { return heroSprite_1; }
    HeroSprite* getHeroSprite_2() const { return heroSprite_2; }
    engine::CCMenuItemSprite* getJumpMenuItem_1() const { return jumpMenuItem_1; }
    engine::CCMenuItemSprite* getJumpMenuItem_2() const { return jumpMenuItem_2; }
    engine::CCMenuItemSprite* getPauseMenuItem() const { return pauseMenuItem; }
    ItemLayer* getItemLayer() const { return itemLayer; }
    engine::CCSprite* getReadySprite() const { return readySprite; }
    engine::CCLabelSpriteFrame* getTimeLabel() const { return timeLabel; }
    bool getIsStopped() const { return isStopped; }
    double getElapsedTime() const { return elapsedTime; }
    int getJumpTouchId_1() const { return jumpTouchId_1; }
    int getJumpTouchId_2() const { return jumpTouchId_2; }

private:
    // The parts createView builds, in the order they are added.
    void addGroundAndPets();
    void addJumpButtons();
    void addPauseButton();
    void addReadyPrompt();
    void addTimeLabel();
    void startPlay();
    // Lands or tests one pet; true when it died and the frame ends.
    bool stepHero(HeroSprite* hero, engine::CCArray* gaps);
    void releaseJumpButtons();
    engine::CCPoint pauseButtonPosition(float bannerHeight);

    HeroSprite* heroSprite_1 = nullptr;
    HeroSprite* heroSprite_2 = nullptr;
    engine::CCMenuItemSprite* jumpMenuItem_1 = nullptr;
    engine::CCMenuItemSprite* jumpMenuItem_2 = nullptr;
    engine::CCMenuItemSprite* pauseMenuItem = nullptr;
    int jumpTouchId_1 = -1;
    int jumpTouchId_2 = -1;
    ItemLayer* itemLayer = nullptr;
    engine::CCSprite* readySprite = nullptr;
    bool isStopped = true;
    engine::CCLabelSpriteFrame* timeLabel = nullptr;
    // Seconds survived, summed in double: a float sum of 1/60 s frames drifts by seconds an hour.
    double elapsedTime = 0;
};
