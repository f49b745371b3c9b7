/*
 * Builds the content of the mail, message, post and share panels and translates the pressed button
 * back into a ComposeOutcome. The three composers start from composer(), which sets title, Cancel
 * and Send, and then add their own lines and picture; the share sheet puts its buttons in rows
 * instead. The button ids tie both directions together: what a panel hands out as an id, outcome()
 * must be able to read.
 */
#include "platform/ComposerPanels.h"

#include <sstream>

#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/platform/CCImage.h"

namespace razorbill {

namespace {

bool chinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

// Asks for the language on each call, so a panel built after a language change uses the new one.
const char* text(const char* english, const char* zh) { return chinese() ? zh : english; }

// Each line of a text as one panel line; a blank line stays as a gap.
void addLines(std::vector<std::string>* lines, const std::string& body) {
    // A newline at the very end adds no extra line: "a\n\nb\n" becomes "a", " " and "b".
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) lines->push_back(line.empty() ? " " : line);
}

// An attached file decoded (JPEG or PNG), autoreleased; null when it is not a picture.
engine::CCImage* decoded(const ComposeAttachment& attachment) {
    if (attachment.bytes.empty()) return nullptr;
    auto* image = new engine::CCImage();
    std::vector<unsigned char> bytes = attachment.bytes;
    if (!image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()))) {
        // The new image has no other owner yet, so it is released here; on success autorelease()
        // takes over that reference and callers must retain the picture to keep it longer.
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}

// The right button has the id kSend whatever its label, so "Post" and "Send" end the same way in
// outcome().
PanelContent composer(const std::string& title, const char* sendEnglish, const char* sendChinese) {
    PanelContent content;
    content.title = title;
    content.left = {ComposerPanels::kCancel, text("Cancel", "取消")};
    content.right = {ComposerPanels::kSend, text(sendEnglish, sendChinese)};
    return content;
}

void addAttachments(PanelContent* content, const std::vector<ComposeAttachment>& attachments) {
    for (const ComposeAttachment& attachment : attachments) {
        content->lines.push_back(text("Attachment: ", "附件: ") + attachment.fileName);
        // The first attachment that decodes becomes the picture. Later ones are still listed by
        // name but not decoded, and a file that is no picture leaves the place open for the next.
        if (!content->picture) content->picture = decoded(attachment);
    }
}

}  // namespace

// The position in this list is part of the button id: "twitter" at index 3 has id kFirstActivity +
// 3 = 13. Reordering it means reordering the labels in shareSheet() too.
const std::vector<const char*>& ComposerPanels::activities() {
    static const std::vector<const char*> names = {"message", "mail", "facebook", "twitter", "weibo", "copy"};
    return names;
}

PanelContent ComposerPanels::mail(const MailComposer::Mail& mail) {
    PanelContent content =
        composer(mail.subject.empty() ? text("New Message", "新邮件") : mail.subject, "Send", "发送");
    std::string recipients;
    // The separator goes before every recipient but the first, giving "a, b" with no trailing
    // comma.
    for (const std::string& to : mail.recipients) recipients += (recipients.empty() ? "" : ", ") + to;
    content.lines.push_back(text("To: ", "收件人: ") + recipients);
    content.lines.push_back(text("Subject: ", "主题: ") + mail.subject);
    addLines(&content.lines, mail.body);
    addAttachments(&content, mail.attachments);
    return content;
}

PanelContent ComposerPanels::message(const MessageComposer::Message& message) {
    PanelContent content = composer(text("New Message", "新信息"), "Send", "发送");
    content.lines.push_back(text("To:", "收件人:"));
    // Unlike the mail panel, which shows its subject line even when empty, this one leaves it out.
    if (!message.subject.empty()) content.lines.push_back(text("Subject: ", "主题: ") + message.subject);
    addLines(&content.lines, message.body);
    addAttachments(&content, message.attachments);
    return content;
}

PanelContent ComposerPanels::post(const SocialComposer::Post& post) {
    // A service without a display name below appears under its own identifier.
    std::string title = post.service;
    if (post.service == "facebook") title = "Facebook";
    if (post.service == "twitter") title = "Twitter";
    if (post.service == "weibo") title = text("Sina Weibo", "新浪微博");
    PanelContent content = composer(title, "Post", "发布");
    addLines(&content.lines, post.text);
    if (!post.url.empty()) content.lines.push_back(post.url);
    // Stays null for a post without an image, since an empty picture converts to null.
    content.picture = post.image.toEngineImage();
    return content;
}

PanelContent ComposerPanels::shareSheet(const std::vector<ShareSheet::Item>& items,
                                        const std::string& subject) {
    PanelContent content;
    content.title = subject.empty() ? text("Share", "分享") : subject;
    for (const ShareSheet::Item& item : items) {
        if (item.kind == ShareSheet::Item::kImage) {
            // Only the first image that converts is shown; further images add neither a picture
            // nor a line.
            if (!content.picture) content.picture = item.image.toEngineImage();
        } else {
            addLines(&content.lines, item.text);
        }
    }
    // Both label lists run parallel to activities(), whose size bounds the loop below, so a new
    // activity needs a label in each of them.
    static const char* const kEnglish[] = {"Message", "Mail", "Facebook", "Twitter", "Weibo", "Copy"};
    static const char* const kChinese[] = {"信息", "邮件", "Facebook", "Twitter", "微博", "拷贝"};
    std::vector<PanelButton> row;
    for (std::size_t i = 0; i < activities().size(); ++i)
        row.push_back({kFirstActivity + static_cast<int>(i), chinese() ? kChinese[i] : kEnglish[i]});
    content.rows.push_back(row);
    content.rows.push_back({{kCancel, text("Cancel", "取消")}});
    return content;
}

ComposeOutcome ComposerPanels::outcome(int button) {
    ComposeOutcome outcome;
    // Cancel and Send lie below kFirstActivity and give negative numbers here, so they cannot be
    // taken for an activity. Button 13 gives 3, "twitter". An id matching neither case keeps the
    // default kind, kCancelled.
    const int activity = button - kFirstActivity;
    if (button == kSend) {
        outcome.kind = ComposeOutcome::kSent;
    } else if (activity >= 0 && activity < static_cast<int>(activities().size())) {
        outcome.kind = ComposeOutcome::kSent;
        outcome.text = activities()[static_cast<std::size_t>(activity)];
    }
    return outcome;
}

}  // namespace razorbill
