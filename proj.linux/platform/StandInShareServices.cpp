/*
 * Stands in for the mail, message, social and share-sheet screens by writing what would be shared
 * to files and then ending with an outcome. Each compose or present call follows one order: write
 * the files, journal the request, call finish. A failed write is remembered in the composer and
 * turns that ending into a failure. finish takes the outcome from the configuration or, when the
 * player answers, from the button pressed on a panel, and posts the completion to the main thread.
 */
#include "platform/StandInShareServices.h"

#include <sys/stat.h>

#include <cstdio>

#include "RZKit/RZCoder/RZBase64Encode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "platform/ComposerPanels.h"
#include "platform/Configuration.h"
#include "platform/Journal.h"
#include "platform/PresentedScreens.h"

namespace razorbill {

namespace {

// A header value on one line: line breaks would start new headers.
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
    return line;
}

// Cuts the encoded text into lines of at most 76 characters, the limit MIME sets: 100 characters
// become a line of 76 and one of 24. Empty input gives no lines.
std::string base64Lines(const std::vector<unsigned char>& bytes) {
    const std::string encoded = RZBase64Encode::encode(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::string lines;
    for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\r\n";
    return lines;
}

// Mail headers are plain ASCII, so text with a byte from 0x80 up or a control character is wrapped
// whole as a Base64 encoded word; other text stays readable as it is. Callers pass it through
// oneLine first, which turns line breaks into spaces.
std::string encodedWord(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20) {
            std::vector<unsigned char> bytes(text.begin(), text.end());
            return "=?UTF-8?B?" + RZBase64Encode::encode(bytes.data(), static_cast<unsigned>(bytes.size())) +
                   "?=";
        }
    return text;
}

// The attachment's type is consulted only for "jpg"; otherwise the file name decides, and a name
// that matches neither ending is sent as plain bytes.
std::string mimeType(const ComposeAttachment& attachment) {
    if (attachment.type == "jpg" || attachment.fileName.find(".jpg") != std::string::npos)
        return "image/jpeg";
    if (attachment.fileName.find(".png") != std::string::npos) return "image/png";
    return "application/octet-stream";
}

}  // namespace

void StandInComposerBase::setAvailable(bool available) {
    Configuration::shared().setServiceAvailable(_service, available);
}

bool StandInComposerBase::available() const { return Configuration::shared().isServiceAvailable(_service); }

bool StandInComposerBase::setOutcome(const std::string& words) {
    // Parsing without a result object only checks the words, so unknown ones are refused before
    // they reach the configuration.
    if (!ComposeOutcome::parse(words, nullptr)) return false;
    Configuration::shared().setAnswer(_service, "Outcome", words);
    return true;
}

// Looked up anew for each screen, so a change made by the script applies to the next one that
// ends. With nothing configured the screen ends as cancelled.
ComposeOutcome StandInComposerBase::outcome() const {
    ComposeOutcome outcome;
    ComposeOutcome::parse(Configuration::shared().answer(_service, "Outcome", "cancelled"), &outcome);
    return outcome;
}

// Returns the written path, or an empty string on failure. The folder name is joined without a
// separator, so sharedFolder has to end in a slash.
std::string StandInComposerBase::writeShared(const std::string& name,
                                             const std::vector<unsigned char>& bytes) {
    ::mkdir(_options.sharedFolder.c_str(), 0755);
    const std::string path = _options.sharedFolder + name;
    std::string reason;
    if (engine::ccWriteFileAtomically(path, bytes.data(), bytes.size(), &reason)) return path;
    engine::CCLog("StandInComposerBase::writeShared(): %s: %s", path.c_str(), reason.c_str());
    // The screen then ends as failed: what it was to share is not there.
    if (_writeFailure.empty()) _writeFailure = path + ": " + reason;
    return std::string();
}

std::string StandInComposerBase::writeShared(const std::string& name, const std::string& text) {
    return writeShared(name, std::vector<unsigned char>(text.begin(), text.end()));
}

// Must come after the writeShared calls of the same screen, since it collects the failure they
// left. The panel function is called, if at all, before finish returns, which is why callers may
// capture their arguments by reference in it.
void StandInComposerBase::finish(const char* service, ComposeCompletion completion,
                                 const std::function<PanelContent()>& panel) {
    ComposeOutcome outcome = this->outcome();
    std::string failure;
    // Swapping also empties the member, so one screen's failure does not carry over to the next.
    failure.swap(_writeFailure);
    if (!failure.empty()) {
        outcome.kind = ComposeOutcome::kFailed;
        outcome.text = failure;
    }
    const std::string name = service;
    auto post = _options.postToMainThread;
    // Holds copies of everything it needs, because it may run from a button press long after
    // finish has returned and the composer's arguments are gone.
    auto end = [name, completion, post](const ComposeOutcome& ending) {
        post([name, ending, completion] {
            Journal::write(name, "finished", {{"outcome", ending.name()}, {"text", ending.text}});
            if (completion) completion(ending);
        });
    };
    // Nobody is there to press a button, so the configured outcome, or the write failure, is
    // delivered without building a panel.
    if (!PresentedScreens::playerAnswers()) {
        end(outcome);
        return;
    }
    // The player answers on the screen; a screen whose files are missing still ends as failed.
    PresentedScreens::Screen screen;
    screen.name = name;
    screen.content = panel();
    // Going back counts as pressing cancel.
    screen.backButton = ComposerPanels::kCancel;
    // Only a failed write overrides the button. An outcome configured as failed does not, because
    // here the player's choice replaces the configuration.
    screen.onButton = [end, failed = outcome.kind == ComposeOutcome::kFailed && !failure.empty(),
                       outcome](int button) { end(failed ? outcome : ComposerPanels::outcome(button)); };
    PresentedScreens::show(std::move(screen));
}

// Builds a multipart message: headers, the body as the first part, then one part per attachment.
// Body and attachments are Base64, so their content cannot be mistaken for a boundary line, which
// begins with two hyphens. Lines end in CRLF, as mail requires.
std::string StandInMailComposer::toEml(const Mail& mail) {
    static const char* const kBoundary = "lanternfall-part-boundary";
    std::string recipients;
    // Two recipients "a" and "b" give "To: a, b".
    for (const std::string& to : mail.recipients)
        recipients += (recipients.empty() ? "" : ", ") + oneLine(to);
    std::string eml = "To: " + recipients + "\r\n";
    eml += "Subject: " + encodedWord(oneLine(mail.subject)) + "\r\n";
    eml += "MIME-Version: 1.0\r\n";
    eml += std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"\r\n\r\n";
    eml += std::string("--") + kBoundary + "\r\n";
    eml += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    eml += base64Lines(std::vector<unsigned char>(mail.body.begin(), mail.body.end()));
    for (const ComposeAttachment& attachment : mail.attachments) {
        const std::string name = oneLine(attachment.fileName);
        eml += std::string("--") + kBoundary + "\r\n";
        eml += "Content-Type: " + mimeType(attachment) + "; name=\"" + name + "\"\r\n";
        eml += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        eml += "Content-Transfer-Encoding: base64\r\n\r\n";
        eml += base64Lines(attachment.bytes);
    }
    // The two hyphens after the boundary mark the end of the last part.
    eml += std::string("--") + kBoundary + "--\r\n";
    return eml;
}

void StandInMailComposer::compose(const Mail& mail, ComposeCompletion completion) {
    const std::string path = writeShared("mail.eml", toEml(mail));
    Journal::write("mail", "compose",
                   {{"subject", mail.subject},
                    {"attachments", std::to_string(mail.attachments.size())},
                    {"file", path}});
    // The reference to mail is good here because finish builds the panel before compose returns.
    finish("mail", std::move(completion), [&mail] { return ComposerPanels::mail(mail); });
}

void StandInMessageComposer::compose(const Message& message, ComposeCompletion completion) {
    // The subject, if there is one, becomes the first line of the text file, above the body.
    std::string text = message.subject.empty() ? std::string() : message.subject + "\n";
    text += message.body;
    const std::string path = writeShared("message.txt", text);
    // The returned paths are not needed: a failed attachment is remembered by writeShared and ends
    // the screen as failed, even if the text file was written.
    for (const ComposeAttachment& attachment : message.attachments)
        writeShared("message-" + attachment.fileName, attachment.bytes);
    Journal::write("message", "compose",
                   {{"attachments", std::to_string(message.attachments.size())}, {"file", path}});
    finish("message", std::move(completion), [&message] { return ComposerPanels::message(message); });
}

bool StandInSocialComposer::isAvailable(const std::string& service) {
    // Both must be on: the composer's own service and the network asked for.
    return available() && Configuration::shared().isServiceAvailable(service);
}

void StandInSocialComposer::compose(const Post& post, ComposeCompletion completion) {
    std::string text = post.text;
    if (!post.url.empty()) text += "\n" + post.url;
    const std::string path = writeShared(post.service + "-post.txt", text);
    // A post without a picture skips the image file, so the lack of one is not taken for a failed
    // write.
    if (!post.image.empty()) writeShared(post.service + "-post.png", post.image.encodePng());
    Journal::write("social", "compose",
                   {{"network", post.service}, {"image", post.image.empty() ? "no" : "yes"}, {"file", path}});
    finish("social", std::move(completion), [&post] { return ComposerPanels::post(post); });
}

void StandInShareSheet::present(const std::vector<Item>& items, const std::string& subject,
                                ComposeCompletion completion) {
    // Collects the subject, links and texts into one file, a line each: a link "x" becomes "URL:
    // x", while other text has no prefix. Images go to a file of their own.
    std::string text = subject.empty() ? std::string() : "Subject: " + subject + "\n";
    bool image = false;
    for (const Item& item : items) {
        if (item.kind == Item::kImage) {
            writeShared("share-image.png", item.image.encodePng());
            image = true;
        } else {
            text += (item.kind == Item::kUrl ? "URL: " : "") + item.text + "\n";
        }
    }
    // Removes the picture left by an earlier share, so the folder does not pair it with this text.
    // It does not matter if there is none.
    if (!image) std::remove((_options.sharedFolder + "share-image.png").c_str());
    const std::string path = writeShared("share-text.txt", text);
    Journal::write(
        "share-sheet", "present",
        {{"items", std::to_string(items.size())}, {"image", image ? "yes" : "no"}, {"file", path}});
    finish("share-sheet", std::move(completion), [&] { return ComposerPanels::shareSheet(items, subject); });
}

ScriptVerbTable StandInShareServices::scriptVerbs() {
    ScriptVerbTable table;
    // The verbs write the answer straight to the configuration, so they work without a composer
    // object; its outcome() reads the same "Outcome" entry later.
    for (const char* service : {"mail", "message", "share-sheet", "social"}) {
        const std::string name = service;
        table.push_back(
            {name + " outcome",
             {1, -1,
              [](const ScriptArgs& args) -> std::string {
                  // The words are joined before the check, so "failed no network" is judged and
                  // stored as one outcome with its text.
                  return ComposeOutcome::parse(joinedArgs(args, 0), nullptr)
                             ? std::string()
                             : "expected sent, saved, cancelled, failed TEXT or completed ACTIVITY";
              },
              [name](const ScriptArgs& args) {
                  Configuration::shared().setAnswer(name, "Outcome", joinedArgs(args, 0));
              }}});
    }
    return table;
}

}  // namespace razorbill
