/*
 * Gives the game one place for bundle facts and platform actions, nearly all passed straight to
 * the bridge.
 */
#include "RZKit/RZSupport/RZGameCommon.h"

#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZSettings.h"

using engine::CCString;

namespace razorbill {

CCString* RZGameCommon::getAppVersion() { return RZBundleVersion(); }

CCString* RZGameCommon::getAppName() { return RZBundleName(); }

void RZGameCommon::checkUpdate() { RZCheckUpdate(); }

bool RZGameCommon::isRunOniPad() { return RZIsRunOnIPad(); }

bool RZGameCommon::openRateUrl() { return RZOpenRateUrl(); }

void RZGameCommon::showGameSupport() { RZShowGameSupport(); }

// A setting that was not fed reads as empty text, so the address is still built, only without its
// host or id.
CCString* RZGameCommon::getAppUrl() {
    // Store links always use https.
    const std::string url = "https://" + RZSettings::stringForKey("kAppStoreWebHost") + "/app/id" +
                            RZSettings::stringForKey("kAppID") + "?mt=8";
    return CCString::create(url);
}

}  // namespace razorbill
