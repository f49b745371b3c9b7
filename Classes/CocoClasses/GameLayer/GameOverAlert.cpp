/*
 * Settles a finished run and lays out its panel. createView reads the run's time from the shared
 * GameUser, raises the best time there if it was beaten, then builds the board from the same
 * object, so the run's time must be stored in it before the view is built. Times stay whole
 * hundredths of a second until TimeText turns them into text for the journal, the labels and the
 * share message. Sheets, title, button row and scene changes are delegated to AlertPanel.
 */
#include "CocoClasses/GameLayer/GameOverAlert.h"

#include <string>

#include "CocoClasses/AlertPanel.h"
#include "CocoClasses/GameLayer/TimeText.h"
#include "EngineExtension/CCLabelSpriteFrame.h"
#include "EngineExtension/PanelLayout.h"
#include "EngineExtension/SceneCapture.h"
#include "Model/DataSource.h"
#include "Model/GameData.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZGameCenter.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"

using namespace engine;
using namespace razorbill;

namespace {

const char kPanelKey[] = "Common/AlertBg_1";
// Setting naming the leaderboard of the best time.
const char* const kSettingLeaderboardID = "kLeaderboardID";

// Picks one of the two frame names through AlertPanel::localized. Callers test the result for null
// and leave that picture out.
CCSprite* frameSprite(const char* zh, const char* en) {
    return CCSprite::createWithSpriteFrameName(AlertPanel::localized(zh, en));
}

// A panel point given once for the largest tablet: half of it on tablets, 0.24 of it on phones.
CCPoint panelPoint(float x, float y) {
    return PanelLayout::byResolution(ccp(x, y), ccp(x * 0.48f, y * 0.48f), ccp(x * 0.5f, y * 0.5f));
}

CCPoint labelOffset() { return PanelLayout::byFit(ccp(-4, 0), ccp(-2, 0), ccp(-4, 0)); }

}  // namespace

GameOverAlert* GameOverAlert::create() { return AlertPanel::create<GameOverAlert>(kPanelKey); }

bool GameOverAlert::initWithBackgroundNode(CCNodeRGBA* panel) { return AlertPanel::init(this, panel); }

void GameOverAlert::load() { AlertPanel::loadSheets(this); }

void GameOverAlert::unload() { AlertPanel::unloadSheets(this, kPanelKey); }

// Formats with the same TimeText call as the journal entry in createView, so both show a time
// alike. A caller that keeps the string past the current autorelease pool must retain it.
CCString* GameOverAlert::getTimeString(int hundredths) {
    char text[32];
    TimeText::formatHundredths(hundredths, text, sizeof text);
    return CCString::create(text);
}

// Returns false before touching the record when the base view fails. After that, a missing board
// or badge frame costs that picture and its children, while the buttons are still added.
bool GameOverAlert::createView() {
    if (!CCAlertBase::createView()) return false;
    setAnimationType(kCCAlertAnimationTop);

    // The record is stored, saved and reported before the panel is on screen, so leaving the
    // panel at once keeps it.
    GameUser* user = DataSource::sharedDataSource()->getGameUser();
    const int time = user->getTime();
    // Strictly less, so equalling the best time is no record. The result is kept in a flag because
    // setTopTime makes the comparison false afterwards, and the badge further down still needs it.
    // With a best of 4512 and a run of 4730 the flag is true and the best becomes 4730.
    const bool newRecord = user->getTopTime() < time;
    if (newRecord) {
        char shown[32];
        char previous[32];
        TimeText::formatHundredths(time, shown, sizeof shown);
        // The old best must be formatted before setTopTime overwrites it.
        TimeText::formatHundredths(user->getTopTime(), previous, sizeof previous);
        RZJournal("game", "new-best", {{"time", shown}, {"previous", previous}});
        user->setTopTime(time);
        DataSource::saveDataSource();
        const std::string board = RZSettings::stringForKey(kSettingLeaderboardID);
        RZGameCenter::reportScore(time, board.c_str());
    }

    const float half = AlertPanel::halfWidth(this);
    const float half7 = half * 1.6f;

    AlertPanel::addTitle(this, "GameLayer/gameOver-zh.png", "GameLayer/gameOver-en.png",
                         PanelLayout::byFit(ccp(half, 294), ccp(half, 136.32f), ccp(half7, 294)));

    CCSprite* recordBg = CCSprite::createWithSpriteFrameName("GameLayer/recordBg.png");
    if (recordBg) {
        recordBg->setAnchorPoint(ccp(0.5f, 0));
        recordBg->setPosition(PanelLayout::byFit(ccp(half, 88), ccp(half, 42.24f), ccp(half7, 88)));
        addChild(recordBg);
        // Captions and labels are children of recordBg, so their points are in its coordinates and
        // they follow it when it is moved.
        const struct {
            const char* zh;
            const char* en;
            CCPoint at;
        } captions[] = {
            {"GameLayer/topTime-zh.png", "GameLayer/topTime-en.png", panelPoint(32, 224)},
            {"GameLayer/time-zh.png", "GameLayer/time-en.png", panelPoint(32, 94)},
        };
        for (const auto& caption : captions) {
            if (CCSprite* sprite = frameSprite(caption.zh, caption.en)) {
                sprite->setAnchorPoint(ccp(0, 0.5f));
                sprite->setPosition(caption.at);
                recordBg->addChild(sprite);
            }
        }
        // The best time is read after the update above, so on a new record both rows show the same
        // time. Each label shares its y, 224 or 94, with its caption, which keeps the pairs level.
        const struct {
            int time;
            CCPoint at;
        } labels[] = {{user->getTopTime(), panelPoint(400, 224)}, {time, panelPoint(400, 94)}};
        for (const auto& spec : labels) {
            // The autoreleased string lives until its pool is drained, so the character pointer
            // stays valid through this call.
            CCLabelSpriteFrame* label = CCLabelSpriteFrame::create(
                getTimeString(spec.time)->getCString(), "GameLayer/record/", "GameLayer/GameLayer.pvr.ccz");
            if (!label) continue;
            label->setAnchorPoint(ccp(0, 0.5f));
            label->setPosition(spec.at);
            label->setCharacterOffset(labelOffset());
            recordBg->addChild(label);
        }
    }

    if (newRecord) {
        if (CCSprite* badgeBg = CCSprite::createWithSpriteFrameName("GameLayer/bestRecordBg.png")) {
            badgeBg->setAnchorPoint(ccp(0, 0.5f));
            // With the anchor on the left edge, the negative x starts the badge background to the
            // left of this node's origin.
            badgeBg->setPosition(panelPoint(-60, 522));
            addChild(badgeBg);
            if (CCSprite* badge = frameSprite("GameLayer/bestRecord-zh.png", "GameLayer/bestRecord-en.png")) {
                badge->setAnchorPoint(ccp(0.5f, 0.5f));
                badge->setPosition(panelPoint(268, 115));
                badgeBg->addChild(badge);
            }
        }
    }

    // The callbacks are chosen by menu_selector, so each must keep the CCObject* parameter
    // although all three ignore it.
    AlertPanel::addButtons(
        this, {
                  {"GameLayer/button_main_1.png", "GameLayer/button_main_2.png",
                   menu_selector(GameOverAlert::mainMenuItemAction), AlertPanel::playRowPoint(half, -1)},
                  {"GameLayer/button_share_1.png", "GameLayer/button_share_2.png",
                   menu_selector(GameOverAlert::shareMenuItemAction), AlertPanel::playRowPoint(half, 0)},
                  {"GameLayer/button_retry_1.png", "GameLayer/button_retry_2.png",
                   menu_selector(GameOverAlert::restartMenuItemAction), AlertPanel::playRowPoint(half, 1)},
              });
    return true;
}

void GameOverAlert::showActionDone() {
    CCAlertBase::showActionDone();
    playEffect(kSoundEffectBreakRecord);
}

void GameOverAlert::dismissActionDone() { CCAlertBase::dismissActionDone(); }

void GameOverAlert::mainMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AlertPanel::leaveForMainMenu(this);
}

void GameOverAlert::restartMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    AlertPanel::restartPlay(this);
}

void GameOverAlert::shareMenuItemAction(CCObject*) {
    playEffect(kSoundEffectButtonTap);
    // Captured at the tap, before the share call. The time is then read again from GameUser, since
    // the panel keeps no copy of its own.
    CCImage* image = captureRunningScene();
    const char* title = AlertPanel::isChinese() ? "灯火长街" : "Lanternfall!";
    CCString* time = getTimeString(DataSource::sharedDataSource()->getGameUser()->getTime());
    // In both formats %s takes the time and the s right after it is the printed unit.
    CCString* message = CCString::createWithFormat(
        AlertPanel::isChinese() ? "我在游戏中坚持了%ss，快来挑战我!!" : "OMG,I scored %ss in Lanternfall!!",
        time->getCString());
    CCString* url = RZGameCommon::getAppUrl();
    RZShareKitHelper::shareContent(title, message->getCString(), image, url ? url->getCString() : nullptr);
}
