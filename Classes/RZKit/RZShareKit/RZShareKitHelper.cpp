/*
 * Sends shares from the game to the platform through the bridge table, and logs the outcomes the
 * platform reports back. Both shareContent forms end in RZShareKitSharePlatform, which passes its
 * arguments on unchanged.
 */
#include "RZKit/RZShareKit/RZShareKitHelper.h"

#include "RZKit/RZSupport/RZBridge.h"
#include "engine/platform/CCCommon.h"

namespace razorbill {

// Does nothing, so sharing does not depend on this call.
void RZShareKitHelper::initShareKit() {}

void RZShareKitHelper::shareContent(int platform, const char* title, const char* message,
                                    engine::CCImage* image, const char* url) {
    RZShareKitSharePlatform(platform, title, message, image, url);
}

void RZShareKitHelper::shareContent(const char* title, const char* message, engine::CCImage* image,
                                    const char* url) {
    // The shorter form only fills in platform 0, the system sheet.
    shareContent(kRZShareKitPlatformSystem, title, message, image, url);
}

void RZShareKitCallback::didShare(int platform) {
    engine::CCLog("RZShareKitCallback::didShare: %d", platform);
}

void RZShareKitCallback::didShareFailed(int platform, const char* errorText) {
    // Passing null for %s is undefined in printf-style formatting, so a missing text is logged as
    // empty.
    engine::CCLog("RZShareKitCallback::didShareFailed: %d, errMsg: %s", platform, errorText ? errorText : "");
}

}  // namespace razorbill

void RZShareKitSharePlatform(int platform, const char* title, const char* message, engine::CCImage* image,
                             const char* url) {
    razorbill::RZBridge::entry(&razorbill::RZBridgeTable::shareKitSharePlatform, "RZShareKitSharePlatform")(
        platform, title, message, image, url);
}
