#pragma once

namespace engine {
class CCArray;
}

namespace razorbill {

// Where offer-wall points come from; each has its analytics label.
enum RZAdPlatform : int {
    kAdPlatformOwn = 0,     // "Razorbill": the featured-games kit
    kAdPlatformAdmob = 1,   // "Admob"
    kAdPlatformYouMi = 2,   // "YouMi"
    kAdPlatformWaps = 3,    // "Waps"
    kAdPlatformLiMei = 4,   // "LiMei"
    kAdPlatformTapjoy = 5,  // "Tapjoy"
};

// Posted with a CCArray of RZPointWallUnit records.
extern const char* kNotificationDidReceivePointUnitsFromWall;
// Posted with an RZNumber holding the amount.
extern const char* kNotificationDidReceivePointsFromWall;

// Sink of every offer wall's points: logs the "PointWall" event with the platform's label,
// then posts a points notification.
class RZPointWallHandler {
public:
    static void didRecievePoint(engine::CCArray* units, RZAdPlatform platform);
    static void didRecievePoints(int amount, RZAdPlatform platform);
    // The platform's analytics label; "" for unknown platforms.
    static const char* labelOfPlatform(int platform);
};

}  // namespace razorbill
