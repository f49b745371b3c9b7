#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CCImage_Linux.h"
#include "platform/ShareServices.h"

// Shares a title, a message, a picture and a link through the share sheet, mail, text
// message, the social compose sheets or the messaging client, and reports outcomes to
// RZShareKitCallback. Main thread only. Absent texts are absent (a share sheet gets no
// item for them) and read as "" wherever they are put into a text.
class RZShareKitHelper_Linux {
public:
    using Text = std::optional<std::string>;

    // The messaging client's share request.
    struct WechatRequest {
        int scene = 0;  // 0 chat, 1 moments, 2 favourites
        bool textOnly = false;
        std::string text;  // text-only requests
        std::string title;
        std::string description;
        std::string url;  // a web page, when there is a link
        std::vector<unsigned char> imageJpeg;
        std::vector<unsigned char> thumbnailJpeg;  // the picture within 120 x 120
    };

    struct Host {
        MailComposer* mail = nullptr;
        MessageComposer* message = nullptr;
        SocialComposer* social = nullptr;
        ShareSheet* shareSheet = nullptr;  // null: no share sheet on this system
        // An alert; onButton gets the pressed index (0 is the first button).
        std::function<void(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, std::function<void(int)> onButton)>
            showAlert;
        std::function<void(const std::string&)> openUrl;
        // The messaging client.
        std::function<bool()> wechatInstalled;
        std::function<bool()> wechatApiSupported;
        std::function<std::string()> wechatInstallUrl;
        std::function<void(const WechatRequest&)> sendWechat;
        // The integer user default "RZShareKitLastSharePlatform".
        std::function<int()> loadLastSharePlatform;
        std::function<void(int)> storeLastSharePlatform;
        bool chinese = false;
    };

    explicit RZShareKitHelper_Linux(Host host);

    // The program's helper (null until the program installs one).
    static RZShareKitHelper_Linux* sharedShareKit();
    static void setShared(std::unique_ptr<RZShareKitHelper_Linux> helper);
    // Makes the helper at its first use (it reads the user defaults, which the program opens
    // only when it runs).
    static void setFactory(std::function<std::unique_ptr<RZShareKitHelper_Linux>()> factory);

    void shareContent(int platform, const Text& title, const Text& message, const CCImage_Linux& image,
                      const Text& url);
    // The application controller's own share: the share sheet with the title as its subject,
    // else the mail composer (or its no-account alert); the outcome only closes the screen.
    void shareGame(const Text& title, const Text& message, const CCImage_Linux& image, const Text& url);
    bool checkWechat();
    void didShareWechat(int errorCode, const std::string& errorText);
    // Keeps lastSharePlatform for the answer that arrives when the player comes back.
    void applicationDidEnterBackground();

    int lastSharePlatform() const { return _lastSharePlatform; }
    void setChinese(bool chinese) { _host.chinese = chinese; }

    // The share sheet's items: with a picture, one text "message\nlink" then the picture;
    // without, the message and the link as an address, each when present.
    static std::vector<ShareSheet::Item> shareSheetItems(const Text& message, const CCImage_Linux& image,
                                                         const Text& url);

private:
    void shareToSystem(const Text& title, const Text& message, const CCImage_Linux& image, const Text& url);
    void shareToEmail(const Text& title, const Text& message, const CCImage_Linux& image, const Text& url);
    // The mail of platform 4, or the no-account alert (then false).
    bool composeMail(const Text& title, const Text& message, const CCImage_Linux& image, const Text& url,
                     ComposeCompletion completion);
    void shareToMessage(const Text& title, const Text& message, const CCImage_Linux& image, const Text& url);
    void shareToSocial(int platform, const Text& message, const CCImage_Linux& image, const Text& url);
    void shareToWechat(int platform, const Text& title, const Text& message, const CCImage_Linux& image,
                       const Text& url);
    void alert(const std::string& title, const std::string& message, const std::string& button);

    Host _host;
    int _lastSharePlatform = 0;
};
