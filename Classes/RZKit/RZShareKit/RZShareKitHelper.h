#pragma once

namespace engine {
class CCImage;
}

namespace razorbill {

// Where a share goes.
enum RZShareKitPlatform {
    kRZShareKitPlatformSystem = 0,  // the system share sheet (mail when there is none)
    kRZShareKitPlatformWechatFriend = 1,
    kRZShareKitPlatformWechatTimeline = 2,
    kRZShareKitPlatformWechatFavorite = 3,
    kRZShareKitPlatformEmail = 4,
    kRZShareKitPlatformMessage = 5,
    kRZShareKitPlatformFacebook = 6,
    kRZShareKitPlatformTwitter = 7,
    kRZShareKitPlatformSinaWeibo = 8,
};

// The game's door to sharing a text, a link and a picture. Main thread only. Every
// argument may be null; the image is read before the call returns.
class RZShareKitHelper {
public:
    static void initShareKit();
    static void shareContent(int platform, const char* title, const char* message, engine::CCImage* image,
                             const char* url);
    // Through the system share sheet.
    static void shareContent(const char* title, const char* message, engine::CCImage* image, const char* url);
};

// Outcomes of shares, called by the platform on the main thread; they only log.
class RZShareKitCallback {
public:
    static void didShare(int platform);
    static void didShareFailed(int platform, const char* errorText);
};

}  // namespace razorbill

// Forwarder to the installed bridge table (RZBridge.h).
void RZShareKitSharePlatform(int platform, const char* title, const char* message, engine::CCImage* image,
                             const char* url);
