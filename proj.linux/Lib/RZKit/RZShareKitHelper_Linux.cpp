/*
 * Sends a title, message, picture and link to the service chosen by a platform number, and reports
 * results to the game through RZShareKitCallback. shareContent picks the method; each one checks
 * that its host service is there, builds that service's request and hands it over. Mail, messages,
 * social posts and the share sheet answer through a completion, while Wechat answers later through
 * didShareWechat, which relies on the platform remembered in _lastSharePlatform. Most host members
 * are optional and tested before use.
 */
#include "Lib/RZKit/RZShareKitHelper_Linux.h"

#include <mutex>

#include "Lib/RZKit/Util/RZImageResize.h"
#include "RZKit/RZShareKit/RZShareKitHelper.h"
#include "engine/platform/CCImage.h"

using razorbill::RZShareKitCallback;

namespace {

// A function-local static, so it is built on first use whatever the order in which other globals
// start.
std::unique_ptr<RZShareKitHelper_Linux>& sharedHelper() {
    static std::unique_ptr<RZShareKitHelper_Linux> helper;
    return helper;
}

std::function<std::unique_ptr<RZShareKitHelper_Linux>()>& factory() {
    static std::function<std::unique_ptr<RZShareKitHelper_Linux>()> make;
    return make;
}

std::string textOf(const std::optional<std::string>& text) { return text ? *text : std::string(); }

// "message\nlink", each part "" when absent.
std::string messageAndLink(const std::optional<std::string>& message, const std::optional<std::string>& url) {
    // The line break is always there: with neither part the result is a lone "\n".
    return textOf(message) + "\n" + textOf(url);
}

// The messaging client's thumbnail: the picture fitted into 120 x 120 points.
CCImage_Linux thumbnailOf(const CCImage_Linux& image) {
    // The resizer works on engine images, so the picture is converted there and back; if the
    // conversion fails, the thumbnail is empty.
    engine::CCImage* source = image.toEngineImage();
    if (!source) return CCImage_Linux();
    return CCImage_Linux(
        razorbill::RZImageResize::imageWithImageScaledToFitToSize(source, engine::CCSize(120, 120)));
}

}  // namespace

RZShareKitHelper_Linux::RZShareKitHelper_Linux(Host host) : _host(std::move(host)) {
    // Restores the platform stored on entering the background, so a Wechat answer that reaches a
    // new run can still be matched to its share.
    if (_host.loadLastSharePlatform) _lastSharePlatform = _host.loadLastSharePlatform();
}

RZShareKitHelper_Linux* RZShareKitHelper_Linux::sharedShareKit() {
    // The factory runs only while no helper is held. If it is unset or returns null, the result is
    // null and the next call tries again.
    if (!sharedHelper() && factory()) sharedHelper() = factory()();
    return sharedHelper().get();
}

void RZShareKitHelper_Linux::setFactory(std::function<std::unique_ptr<RZShareKitHelper_Linux>()> make) {
    factory() = std::move(make);
}

void RZShareKitHelper_Linux::setShared(std::unique_ptr<RZShareKitHelper_Linux> helper) {
    // Replaces and destroys the previous helper. After a null, the next sharedShareKit() makes a
    // new one if a factory is set.
    sharedHelper() = std::move(helper);
}

void RZShareKitHelper_Linux::applicationDidEnterBackground() {
    // The program may be ended while another application is in front, so the pending platform is
    // stored now.
    if (_host.storeLastSharePlatform) _host.storeLastSharePlatform(_lastSharePlatform);
}

void RZShareKitHelper_Linux::alert(const std::string& title, const std::string& message,
                                   const std::string& button) {
    // A single button and no handler: nothing depends on the player's reply.
    if (_host.showAlert) _host.showAlert(title, message, {button}, nullptr);
}

void RZShareKitHelper_Linux::shareContent(int platform, const Text& title, const Text& message,
                                          const CCImage_Linux& image, const Text& url) {
    switch (platform) {
        case razorbill::kRZShareKitPlatformSystem:
            shareToSystem(title, message, image, url);
            break;
        case razorbill::kRZShareKitPlatformWechatFriend:
        case razorbill::kRZShareKitPlatformWechatTimeline:
        case razorbill::kRZShareKitPlatformWechatFavorite:
            shareToWechat(platform, title, message, image, url);
            break;
        case razorbill::kRZShareKitPlatformEmail:
            shareToEmail(title, message, image, url);
            break;
        case razorbill::kRZShareKitPlatformMessage:
            shareToMessage(title, message, image, url);
            break;
        case razorbill::kRZShareKitPlatformFacebook:
        case razorbill::kRZShareKitPlatformTwitter:
        case razorbill::kRZShareKitPlatformSinaWeibo:
            shareToSocial(platform, message, image, url);
            break;
        // Unknown platform numbers are ignored without a callback.
        default:
            break;
    }
}

std::vector<ShareSheet::Item> RZShareKitHelper_Linux::shareSheetItems(const Text& message,
                                                                      const CCImage_Linux& image,
                                                                      const Text& url) {
    std::vector<ShareSheet::Item> items;
    // With a picture there are exactly two items, the text first: message "Hi" and link "L" become
    // "Hi\nL", then the image. Without one, message and link are separate items, each only if
    // present, so the list may be empty.
    if (!image.empty()) {
        ShareSheet::Item text;
        text.text = messageAndLink(message, url);
        items.push_back(text);
        ShareSheet::Item picture;
        picture.kind = ShareSheet::Item::kImage;
        picture.image = image;
        items.push_back(picture);
        return items;
    }
    if (message) {
        ShareSheet::Item text;
        text.text = *message;
        items.push_back(text);
    }
    if (url) {
        ShareSheet::Item address;
        address.kind = ShareSheet::Item::kUrl;
        address.text = *url;
        items.push_back(address);
    }
    return items;
}

void RZShareKitHelper_Linux::shareToSystem(const Text& title, const Text& message, const CCImage_Linux& image,
                                           const Text& url) {
    // Without a usable share sheet the content goes to mail instead, and its result is then
    // reported as an email share.
    if (!_host.shareSheet || !_host.shareSheet->isAvailable()) {
        shareToEmail(title, message, image, url);
        return;
    }
    _host.shareSheet->present(
        shareSheetItems(message, image, url), textOf(title), [](const ComposeOutcome& outcome) {
            // Only a completed share is reported. The outcome's text names the activity chosen,
            // and the table turns it into a platform number; an activity that is not listed gives
            // no callback.
            if (outcome.kind != ComposeOutcome::kSent) return;
            static const struct {
                const char* activity;
                int platform;
            } kActivities[] = {{"mail", 4}, {"message", 5}, {"facebook", 6}, {"twitter", 7}, {"weibo", 8}};
            for (const auto& entry : kActivities)
                if (outcome.text == entry.activity) RZShareKitCallback::didShare(entry.platform);
        });
}

void RZShareKitHelper_Linux::shareGame(const Text& title, const Text& message, const CCImage_Linux& image,
                                       const Text& url) {
    // Takes the same route as shareToSystem but passes no completion, so the game hears nothing of
    // the result, not even on the mail path.
    if (_host.shareSheet && _host.shareSheet->isAvailable()) {
        _host.shareSheet->present(shareSheetItems(message, image, url), textOf(title), nullptr);
        return;
    }
    composeMail(title, message, image, url, nullptr);
}

bool RZShareKitHelper_Linux::composeMail(const Text& title, const Text& message, const CCImage_Linux& image,
                                         const Text& url, ComposeCompletion completion) {
    const bool zh = _host.chinese;
    // Without a mail account the player sees an alert, the result is false and the completion is
    // never run.
    if (!_host.mail || !_host.mail->canSendMail()) {
        alert(zh ? "友情提示" : "No Email Account",
              zh ? "请先设置您的邮件帐号。" : "Please set your email account first.", zh ? "确定" : "OK");
        return false;
    }
    MailComposer::Mail mail;
    mail.subject = textOf(title);
    mail.body = messageAndLink(message, url);
    // The picture is attached as a JPEG of quality 80; without a picture the mail is text only.
    if (!image.empty()) mail.attachments.push_back({"attach.jpg", "jpg", image.encodeJpeg(80)});
    _host.mail->compose(mail, std::move(completion));
    return true;
}

void RZShareKitHelper_Linux::shareToEmail(const Text& title, const Text& message, const CCImage_Linux& image,
                                          const Text& url) {
    // Sent and failed are both reported, the failure with the composer's own text; other outcomes,
    // such as a cancelled mail, stay silent.
    composeMail(title, message, image, url, [](const ComposeOutcome& outcome) {
        if (outcome.kind == ComposeOutcome::kSent) {
            RZShareKitCallback::didShare(razorbill::kRZShareKitPlatformEmail);
        } else if (outcome.kind == ComposeOutcome::kFailed) {
            RZShareKitCallback::didShareFailed(razorbill::kRZShareKitPlatformEmail, outcome.text.c_str());
        }
    });
}

void RZShareKitHelper_Linux::shareToMessage(const Text& title, const Text& message,
                                            const CCImage_Linux& image, const Text& url) {
    const bool zh = _host.chinese;
    if (!_host.message || !_host.message->canSendText()) {
        alert(zh ? "友情提示" : "Notice",
              zh ? "您的设备不支持发送短信。" : "Sorry, we can't send message on your device.",
              zh ? "确定" : "OK");
        return;
    }
    MessageComposer::Message composed;
    composed.body = messageAndLink(message, url);
    // Subject and attachments are added only where the composer supports them; otherwise the
    // message goes out without them.
    if (title && _host.message->canSendSubject()) composed.subject = *title;
    if (!image.empty() && _host.message->canSendAttachments())
        composed.attachments.push_back({"image.jpg", "public.data", image.encodeJpeg(80)});
    // Only the language flag is captured, by value, so the completion does not need the helper. A
    // failure is reported with a fixed text in that language.
    _host.message->compose(composed, [zh](const ComposeOutcome& outcome) {
        if (outcome.kind == ComposeOutcome::kSent) {
            RZShareKitCallback::didShare(razorbill::kRZShareKitPlatformMessage);
        } else if (outcome.kind == ComposeOutcome::kFailed) {
            RZShareKitCallback::didShareFailed(razorbill::kRZShareKitPlatformMessage,
                                               zh ? "发送失败" : "Failed to send");
        }
    });
}

void RZShareKitHelper_Linux::shareToSocial(int platform, const Text& message, const CCImage_Linux& image,
                                           const Text& url) {
    const bool zh = _host.chinese;
    static const struct {
        const char* service;
        const char* zh;
        const char* en;
    } kServices[] = {
        {"facebook", "无法发送Facebook, 请先到手机设置里登录Facebook账号。",
         "Can't send Facebook, please set Facebook account first in Settings"},
        {"twitter", "无法发送Twitter, 请先到手机设置里登录Twitter账号。",
         "Can't send twitter, please set Twitter account first in Settings"},
        {"weibo", "无法发送新浪微博, 请先到手机设置里登录新浪微博账号。",
         "Can't send SinaWeibo, please set SinaWeibo account first in Settings"},
    };
    // The table is indexed by distance from Facebook, which is entry 0, so its order must follow
    // the platform constants. A platform outside these three would read beyond the table;
    // shareContent passes only these.
    const auto& service = kServices[platform - razorbill::kRZShareKitPlatformFacebook];
    if (!_host.social || !_host.social->isAvailable(service.service)) {
        alert(zh ? "友情提示" : "Notice", zh ? service.zh : service.en, zh ? "确定" : "OK");
        return;
    }
    SocialComposer::Post post;
    post.service = service.service;
    // With a picture the link is folded into the text; without one it travels in its own field.
    if (!image.empty()) {
        post.image = image;
        post.text = messageAndLink(message, url);
    } else {
        post.text = textOf(message);
        post.url = textOf(url);
    }
    // Only success is reported here; a cancelled or failed post gives no callback.
    _host.social->compose(post, [platform](const ComposeOutcome& outcome) {
        if (outcome.kind == ComposeOutcome::kSent) RZShareKitCallback::didShare(platform);
    });
}

bool RZShareKitHelper_Linux::checkWechat() {
    const bool zh = _host.chinese;
    const bool installed = _host.wechatInstalled && _host.wechatInstalled();
    // True only when the client is installed and its interface is supported. In the other cases
    // the player has been told why, and the caller just stops.
    if (installed && _host.wechatApiSupported && _host.wechatApiSupported()) return true;
    if (installed) {
        alert(zh ? "友情提示" : "Notice",
              zh ? "很抱歉，您的微信版本过低，无法分享！"
                 : "We are sorry, Wechat version is too low, please update and retry!",
              zh ? "确定" : "OK");
        return false;
    }
    if (_host.showAlert) {
        // Copied for the button handler, which may run after this method has returned and so does
        // not touch the helper.
        auto openUrl = _host.openUrl;
        auto installUrl = _host.wechatInstallUrl;
        _host.showAlert(zh ? "友情提示" : "Notice",
                        zh ? "微信客户端未安装，请先安装微信客户端!" : "Please install wechat first!",
                        {zh ? "取消" : "Cancel", zh ? "安装微信" : "Install Wechat"},
                        [openUrl, installUrl](int index) {
                            // Index 0 is Cancel and 1 is Install; the address is asked for only
                            // when the player chooses to install.
                            if (index == 1 && openUrl && installUrl) openUrl(installUrl());
                        });
    }
    return false;
}

void RZShareKitHelper_Linux::shareToWechat(int platform, const Text& title, const Text& message,
                                           const CCImage_Linux& image, const Text& url) {
    if (!checkWechat()) return;
    WechatRequest request;
    // The scene is the distance from the friend platform, so a friend share gives 0. This needs
    // the three Wechat constants to stay consecutive.
    request.scene = platform - razorbill::kRZShareKitPlatformWechatFriend;
    // A picture or a link makes a media request, anything else plain text. A link that is present
    // but empty still counts as a link.
    if (!image.empty() || url) {
        request.title = textOf(title);
        request.description = textOf(message);
        request.url = textOf(url);
        if (!image.empty()) {
            request.thumbnailJpeg = thumbnailOf(image).encodeJpeg(80);
            // The full picture is sent only when there is no link; with a link the picture serves
            // as its thumbnail alone.
            if (!url) request.imageJpeg = image.encodeJpeg(80);
        }
    } else {
        request.textOnly = true;
        // Title "A" and message "B" give "A\nB"; without a title just "B".
        request.text = title ? *title + "\n" + textOf(message) : textOf(message);
    }
    // Set before sending, because the answer carries no platform and didShareWechat reads it from
    // here.
    _lastSharePlatform = platform;
    if (_host.sendWechat) _host.sendWechat(request);
}

void RZShareKitHelper_Linux::didShareWechat(int errorCode, const std::string& errorText) {
    // Code 0 means success; any other code is reported as a failure with its text.
    if (errorCode != 0) {
        RZShareKitCallback::didShareFailed(_lastSharePlatform, errorText.c_str());
    } else {
        RZShareKitCallback::didShare(_lastSharePlatform);
    }
    // Cleared after the callback has used it, so the finished share is not stored or reported
    // again.
    _lastSharePlatform = 0;
}
