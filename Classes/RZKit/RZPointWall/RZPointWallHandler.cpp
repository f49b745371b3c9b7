/*
 * Passes points earned on an offer wall on to the game, either as unit records or as a plain
 * amount. Both ways log the analytics event first and then post their own notification. Nothing is
 * stored or credited here; that is left to the observers.
 */
#include "RZKit/RZPointWall/RZPointWallHandler.h"

#include "RZKit/RZSupport/RZUmengHelper.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCArray.h"
#include "engine/support/CCNotificationCenter.h"

namespace razorbill {

const char* kNotificationDidReceivePointUnitsFromWall = "kNotificationDidReceivePointUnitsFromWall";
const char* kNotificationDidReceivePointsFromWall = "kNotificationDidReceivePointsFromWall";

const char* RZPointWallHandler::labelOfPlatform(int platform) {
    switch (platform) {
        case kAdPlatformOwn:
            return "Razorbill";
        case kAdPlatformAdmob:
            return "Admob";
        case kAdPlatformYouMi:
            return "YouMi";
        case kAdPlatformWaps:
            return "Waps";
        case kAdPlatformLiMei:
            return "LiMei";
        case kAdPlatformTapjoy:
            return "Tapjoy";
        // An unknown platform still has its event logged, with an empty label, and its points
        // still posted.
        default:
            return "";
    }
}

void RZPointWallHandler::didRecievePoint(engine::CCArray* units, RZAdPlatform platform) {
    RZUmengHelper::event("PointWall", labelOfPlatform(platform));
    engine::CCNotificationCenter::sharedNotificationCenter()->postNotification(
        kNotificationDidReceivePointUnitsFromWall, units);
}

void RZPointWallHandler::didRecievePoints(int amount, RZAdPlatform platform) {
    RZUmengHelper::event("PointWall", labelOfPlatform(platform));
    // The amount is boxed because a notification carries an object, not an int.
    RZNumber* number = RZNumber::create(amount);
    engine::CCNotificationCenter::sharedNotificationCenter()->postNotification(
        kNotificationDidReceivePointsFromWall, number);
}

}  // namespace razorbill
