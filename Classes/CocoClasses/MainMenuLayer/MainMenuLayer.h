#pragma once

#include "EngineExtension/CCLayerBoard.h"

class AppInfo;
class GameUser;

namespace engine {
class CCMenuItemSprite;
class CCScene;
class CCSprite;
}  // namespace engine

// The title screen: background, bobbing logo, play, settings, rate and rankings buttons; on
// entry it asks for a rating every n-th time or paces a full-screen advertisement.
class MainMenuLayer : public CCLayerBoard {
public:
    // What an entry into the menu brings after the counters moved.
    enum EntryOffer {
        kEntryOfferNothing = 0,
        kEntryOfferRatePrompt = 1,
        kEntryOfferFullScreenItem = 2,
    };

    static engine::CCScene* scene();
    static MainMenuLayer* create();
    // The scene the play button fades to.
    static engine::CCScene* playScene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void keyBackClicked() override;
    void willChangeToAdUI() override {}
    void willChangeToNormalUI() override {}
    void load() override;
    void unload() override;
    bool createView() override;

    void playMenuItemAction(engine::CCObject* sender);
    void settingsMenuItemAction(engine::CCObject* sender);
    void rateMenuItemAction(engine::CCObject* sender);
    void rankingsMenuItemAction(engine::CCObject* sender);
    // Shares a screenshot of the running scene (scheduled by the settings panel).
    void shareGame(float dt);

    // Counts one entry: the play count, then either the rate prompt (every n-th entry while
    // the player has not rated) or the full-screen counter (every third entry).
    static EntryOffer countEntry(AppInfo* appInfo, GameUser* gameUser);

    engine::CCSprite* getLogoSprite() const { return logoSprite; }
    engine::CCMenuItemSprite* getPlayMenuItem() const { return playMenuItem; }
    engine::CCMenuItemSprite* getSettingsMenuItem() const { return settingsMenuItem; }
    engine::CCMenuItemSprite* getRateMenuItem() const { return rateMenuItem; }
    engine::CCMenuItemSprite* getRankingsMenuItem() const { return rankingsMenuItem; }

private:
    void showFullScreenItem();
    // The featured-game pop-up over this layer; whether it was shown.
    bool showFeatureAlert();
    void animateButton(engine::CCMenuItemSprite* item, float delay);

    engine::CCSprite* logoSprite = nullptr;
    engine::CCMenuItemSprite* playMenuItem = nullptr;
    engine::CCMenuItemSprite* settingsMenuItem = nullptr;
    engine::CCMenuItemSprite* rateMenuItem = nullptr;
    engine::CCMenuItemSprite* rankingsMenuItem = nullptr;
};
