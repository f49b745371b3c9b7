// The controller's prompts: rate page, support mail, in-house promotion, update check and
// the store page. Journal only until their services exist.
#include "AppController.h"
#include "platform/Journal.h"

using razorbill::Journal;

void AppController::openRateUrl() { Journal::write("prompt", "open-rate-url"); }

void AppController::showGameSupport() { Journal::write("prompt", "show-game-support"); }

void AppController::showInHouseAd() { Journal::write("prompt", "show-in-house-ad"); }

void AppController::checkUpdate() { Journal::write("prompt", "check-update"); }

void AppController::openAppStore(const std::string& appId) {
    Journal::write("prompt", "open-app-store", {{"app", appId}});
}
