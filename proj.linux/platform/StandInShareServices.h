#pragma once
#include <functional>
#include <string>

#include "platform/ControlScript.h"
#include "platform/ScreenPanel.h"
#include "platform/ShareServices.h"

namespace razorbill {

// The stand-ins of the share screens. Each writes what the player would see into the
// shared folder under a fixed name when it comes up (the share sheet: share-text.txt and
// share-image.png; mail: mail.eml; text message: message.txt and its attachment; social
// posts: <service>-post.txt and <service>-post.png), journals it, and ends with the
// outcome the configuration gives (Services.<service>.Outcome, changed by the control
// script; "cancelled" when none), at the main queue's next turn. Availability is the
// configuration's too (Services.<service>.Available). Services: "mail", "message",
// "share-sheet", and "facebook", "twitter", "weibo" for the social posts. When the player
// answers the screens (platform/PresentedScreens) each is drawn as a panel instead and ends
// with the button the player presses.
struct ShareStandInOptions {
    std::string sharedFolder;  // ends in "/"; made when missing
    std::function<void(std::function<void()>)> postToMainThread;
};

// What every stand-in share screen has: availability and the outcome of the next screens.
class StandInComposerBase {
public:
    StandInComposerBase(std::string service, ShareStandInOptions options)
        : _service(std::move(service)), _options(std::move(options)) {}
    void setAvailable(bool available);
    // False for words ComposeOutcome does not know.
    bool setOutcome(const std::string& words);
    ComposeOutcome outcome() const;
    bool available() const;

protected:
    // Writes a file into the shared folder; returns its path (empty on failure, which is
    // logged with the system's reason and makes the screen end as failed).
    std::string writeShared(const std::string& name, const std::vector<unsigned char>& bytes);
    std::string writeShared(const std::string& name, const std::string& text);
    // Ends the screen with the configured outcome, or as failed ("PATH: REASON") when one
    // of its files could not be written; or shows the panel for the player to answer.
    void finish(const char* service, ComposeCompletion completion,
                const std::function<PanelContent()>& panel);

    std::string _service;
    ShareStandInOptions _options;
    std::string _writeFailure;  // the first failed write of the screen on its way up
};

class StandInMailComposer : public MailComposer, public StandInComposerBase {
public:
    explicit StandInMailComposer(ShareStandInOptions options)
        : StandInComposerBase("mail", std::move(options)) {}
    bool canSendMail() override { return available(); }
    void compose(const Mail& mail, ComposeCompletion completion) override;
    // The message as an RFC 5322 text with MIME parts (all base64).
    static std::string toEml(const Mail& mail);
};

class StandInMessageComposer : public MessageComposer, public StandInComposerBase {
public:
    explicit StandInMessageComposer(ShareStandInOptions options)
        : StandInComposerBase("message", std::move(options)) {}
    bool canSendText() override { return available(); }
    bool canSendSubject() override { return true; }
    bool canSendAttachments() override { return true; }
    void compose(const Message& message, ComposeCompletion completion) override;
};

// One outcome for the three services (Services.social.Outcome); availability per service.
class StandInSocialComposer : public SocialComposer, public StandInComposerBase {
public:
    explicit StandInSocialComposer(ShareStandInOptions options)
        : StandInComposerBase("social", std::move(options)) {}
    bool isAvailable(const std::string& service) override;
    void compose(const Post& post, ComposeCompletion completion) override;
};

class StandInShareSheet : public ShareSheet, public StandInComposerBase {
public:
    explicit StandInShareSheet(ShareStandInOptions options)
        : StandInComposerBase("share-sheet", std::move(options)) {}
    bool isAvailable() override { return available(); }
    void present(const std::vector<Item>& items, const std::string& subject,
                 ComposeCompletion completion) override;
};

// The four stand-ins above as the program's share screens.
class StandInShareServices : public ShareServices {
public:
    explicit StandInShareServices(const ShareStandInOptions& options)
        : _mail(options), _message(options), _social(options), _sheet(options) {}
    MailComposer* mailComposer() override { return &_mail; }
    MessageComposer* messageComposer() override { return &_message; }
    SocialComposer* socialComposer() override { return &_social; }
    ShareSheet* shareSheet() override { return &_sheet; }

    // "service mail|message|share-sheet|social outcome WORDS": how the next screens end
    // (ComposeOutcome's words).
    static ScriptVerbTable scriptVerbs();

private:
    StandInMailComposer _mail;
    StandInMessageComposer _message;
    StandInSocialComposer _social;
    StandInShareSheet _sheet;
};

}  // namespace razorbill
