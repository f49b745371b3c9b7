#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/ShareServices.h"

// The stand-ins of the share screens. Each writes what the player would see into the
// shared folder under a fixed name when it comes up (the share sheet: share-text.txt and
// share-image.png; mail: mail.eml; text message: message.txt and its attachment; social
// posts: <service>-post.txt and <service>-post.png), journals it, and ends with the
// outcome the settings or the control script set, at the main queue's next turn.
struct ShareStandInOptions {
    std::string sharedFolder;  // ends in "/"; made when missing
    std::function<void(std::function<void()>)> postToMainThread;
};

// What every stand-in share screen has: availability and the outcome of the next screens.
class LocalComposerBase {
public:
    explicit LocalComposerBase(ShareStandInOptions options) : _options(std::move(options)) {}
    void setAvailable(bool available) { _available = available; }
    void setOutcome(const ComposeOutcome& outcome) { _outcome = outcome; }
    const ComposeOutcome& outcome() const { return _outcome; }

protected:
    // Writes a file into the shared folder; returns its path (empty on failure).
    std::string writeShared(const std::string& name, const std::vector<unsigned char>& bytes);
    std::string writeShared(const std::string& name, const std::string& text);
    void finish(const char* service, ComposeCompletion completion);

    ShareStandInOptions _options;
    bool _available = true;
    ComposeOutcome _outcome;
};

class LocalMailComposer : public MailComposer, public LocalComposerBase {
public:
    using LocalComposerBase::LocalComposerBase;
    bool canSendMail() override { return _available; }
    void compose(const Mail& mail, ComposeCompletion completion) override;
    // The message as an RFC 5322 text with MIME parts (all base64).
    static std::string toEml(const Mail& mail);
};

class LocalMessageComposer : public MessageComposer, public LocalComposerBase {
public:
    using LocalComposerBase::LocalComposerBase;
    bool canSendText() override { return _available; }
    bool canSendSubject() override { return true; }
    bool canSendAttachments() override { return true; }
    void compose(const Message& message, ComposeCompletion completion) override;
};

class LocalSocialComposer : public SocialComposer, public LocalComposerBase {
public:
    using LocalComposerBase::LocalComposerBase;
    // Services without an account set up.
    void setServiceAvailable(const std::string& service, bool available);
    bool isAvailable(const std::string& service) override;
    void compose(const Post& post, ComposeCompletion completion) override;

private:
    std::set<std::string> _unavailable;
};

class LocalShareSheet : public ShareSheet, public LocalComposerBase {
public:
    using LocalComposerBase::LocalComposerBase;
    bool isAvailable() override { return _available; }
    void present(const std::vector<Item>& items, const std::string& subject,
                 ComposeCompletion completion) override;
};
