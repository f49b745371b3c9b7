#pragma once

#include <string>

#include "RZKit/RZAdKit/RZAdRequestManager.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "engine/cocoa/CCObject.h"

namespace engine {
class CCArray;
class CCDictionary;
class CCNode;
}  // namespace engine

namespace razorbill {

class RZAdDate;
class RZFeatureAlertView;

// How often the featured-game pop-up may appear: the online parameter
// "RZAdKitFeatureAlertDisplay".
enum RZFeatureAlertDisplayMode {
    kFeatureAlertDisplayNever = 0,
    kFeatureAlertDisplayAlways = 1,
    kFeatureAlertDisplayHourly = 2,
    kFeatureAlertDisplayDaily = 3,
};

// Name of the kit's state file in the writable folder.
extern const char* const kRZAdKitDataFileName;  // "rzadkitdata.bin"

// The featured-games kit: keeps the downloaded list of promoted games, decides when the
// pop-up appears and which game it shows, remembers the games the player chose to install
// and rewards them once they are installed. Its state lives in "rzadkitdata.bin". Main
// thread only.
//
// Callers: the start-up step (prepareFeatureGames, then checkReward), the main menu
// (showFeatureAlert, and saveAdKitData on its back key), the application on entering the
// background (saveAdKitData) and on returning to the foreground (checkReward), the
// pop-up's install button (clickedToInstallAdUnit).
class RZAdKitHelper : public engine::CCObject, public RZAdRequestManagerDelegate {
public:
    // The kit, created and loaded from its state file on the first call.
    static RZAdKitHelper* sharedAdKitHelper();
    // Drops the kit without saving; the next sharedAdKitHelper loads the file again.
    static void purgeSharedAdKitHelper();
    // save() when the kit exists.
    static void saveAdKitData();
    // check() when the kit exists.
    static void checkReward();
    // 2 on a tablet, else 1: selects the list file (the list request's own code).
    static int getPlatform() { return RZAdRequestManager::getPlatform(); }

    // Downloads the list unless it is less than a day old. Without a featured-games host
    // set nothing is asked, and the journal says once that the featured games are off.
    void prepareFeatureGames();
    // Picks the next game and shows it in the alert added to parent; true when shown.
    bool showFeatureAlert(RZFeatureAlertView* alert, engine::CCNode* parent);
    // Whether the unit's store id is among the rewarded ones.
    bool isGetReward(RZAdUnit* unit);
    // Records the player's choice to install the unit (the first choice per game is kept).
    void clickedToInstallAdUnit(RZAdType type, RZAdUnit* unit);
    // Rewards the chosen games that are installed now: saved first, then announced.
    void check();
    // Writes the state file; false (and a log line) when it could not be written.
    bool save();

    // List request outcomes. A failure is logged and journaled with its reason; the old
    // list and its date stay.
    void didLoadFeatureListFailed(const char* error) override;
    void didLoadFeatureList(engine::CCArray* units) override;
    void didLoadWallListFailed(const char* error) override;
    void didLoadWallList(engine::CCArray* units) override;

    int getFeatureAlertDisplayMode() const { return m_featureAlertDisplayMode; }
    engine::CCDictionary* getClickedUnits() const { return m_clickedUnits; }
    engine::CCArray* getRewardedUnitIDs() const { return m_rewardedUnitIDs; }
    engine::CCArray* getFeatureUnitList() const { return m_featureUnitList; }
    RZAdDate* getUpdateFeatureListDate() const { return m_updateFeatureListDate; }
    RZAdDate* getShowFeatureAlertDate() const { return m_showFeatureAlertDate; }
    int getFeatureCursor() const { return m_featureCursor; }
    RZAdRequestManager* getRequestManager() const { return m_requestManager; }

    // Full path of the state file.
    static std::string dataFilePath();

private:
    RZAdKitHelper();
    ~RZAdKitHelper() override;

    void load();

    int m_featureAlertDisplayMode = kFeatureAlertDisplayAlways;
    engine::CCDictionary* m_clickedUnits = nullptr;
    engine::CCArray* m_rewardedUnitIDs = nullptr;
    engine::CCArray* m_featureUnitList = nullptr;
    engine::CCArray* m_wallUnitList = nullptr;
    RZAdDate* m_updateFeatureListDate = nullptr;
    RZAdDate* m_showFeatureAlertDate = nullptr;
    int m_featureCursor = 0;
    RZAdRequestManager* m_requestManager = nullptr;
    bool m_reportedOff = false;
};

}  // namespace razorbill
