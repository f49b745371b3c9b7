#pragma once
// The phone's share screens as the share helper sees them: the share sheet, the mail and
// text-message composers and the social compose sheets. Main thread only; every outcome
// arrives later through the main queue, never inside the call.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CCImage_Linux.h"
#include "platform/ComposeOutcome.h"

struct ComposeAttachment {
    std::string fileName;
    std::string type;
    std::vector<unsigned char> bytes;
};

using ComposeCompletion = std::function<void(const ComposeOutcome&)>;

class MailComposer {
public:
    struct Mail {
        std::string subject;
        std::vector<std::string> recipients;
        std::string body;  // plain text
        std::vector<ComposeAttachment> attachments;
    };
    virtual ~MailComposer() = default;
    virtual bool canSendMail() = 0;
    virtual void compose(const Mail& mail, ComposeCompletion completion) = 0;
};

class MessageComposer {
public:
    struct Message {
        std::string subject;
        std::string body;
        std::vector<ComposeAttachment> attachments;
    };
    virtual ~MessageComposer() = default;
    virtual bool canSendText() = 0;
    virtual bool canSendSubject() = 0;
    virtual bool canSendAttachments() = 0;
    virtual void compose(const Message& message, ComposeCompletion completion) = 0;
};

// Facebook, Twitter and Sina Weibo.
class SocialComposer {
public:
    struct Post {
        std::string service;  // "facebook", "twitter", "weibo"
        std::string text;
        std::string url;  // added as an address
        CCImage_Linux image;
    };
    virtual ~SocialComposer() = default;
    virtual bool isAvailable(const std::string& service) = 0;
    // kSent means the post was done.
    virtual void compose(const Post& post, ComposeCompletion completion) = 0;
};

class ShareSheet {
public:
    // One share item: a text, an address or a picture.
    struct Item {
        enum Kind { kText, kUrl, kImage };
        Kind kind = kText;
        std::string text;  // text or address
        CCImage_Linux image;
    };
    virtual ~ShareSheet() = default;
    virtual bool isAvailable() = 0;
    // kSent when completed, with the chosen activity ("mail", "message", "facebook",
    // "twitter", "weibo" or another name) as its text.
    virtual void present(const std::vector<Item>& items, const std::string& subject,
                         ComposeCompletion completion) = 0;
};

// The four share screens of the phone, as one service.
class ShareServices {
public:
    // The installed screens, or null before the program installs them.
    static ShareServices* shared();
    static void install(std::unique_ptr<ShareServices> services);

    virtual ~ShareServices() = default;
    virtual MailComposer* mailComposer() = 0;
    virtual MessageComposer* messageComposer() = 0;
    virtual SocialComposer* socialComposer() = 0;
    virtual ShareSheet* shareSheet() = 0;
};
