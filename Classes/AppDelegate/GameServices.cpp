/*
 * Turns each service call into one journal entry that names the service and the action, and keeps
 * no state between calls.
 */
#include "AppDelegate/GameServices.h"

#include <string>

#include "RZKit/RZSupport/RZBridge.h"

namespace GameServices {

void updateOnlineConfig() { RZJournal("analytics", "update-online-config"); }

void authenticateLocalUser() { RZJournal("leaderboard", "authenticate", {{"result", "not-available"}}); }

void showLeaderboard() { RZJournal("leaderboard", "show", {{"result", "not-available"}}); }

void shareContent(const char* title, const char* message, engine::CCImage* image, const char* url) {
    // A null text is journalled as an empty string, and of the image only its presence is noted.
    RZJournal("share", "share-content",
              {{"title", title ? title : ""},
               {"message", message ? message : ""},
               {"image", image ? "yes" : "no"},
               {"url", url ? url : ""},
               {"result", "not-available"}});
}

bool showFeatureAlert(engine::CCNode*) {
    RZJournal("adkit", "show-feature-alert", {{"result", "not-available"}});
    // The answer is the same for every layer, since the node passed in is not used.
    return false;
}

void saveAdKitData() { RZJournal("adkit", "save"); }

void checkReward() { RZJournal("adkit", "check-reward"); }

}  // namespace GameServices
