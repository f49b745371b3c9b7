#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppController.h"
#include "Lib/RZKit/RZShareKitHelper_Linux.h"
#include "engine/CCDirector.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/platform/CCImage.h"
#include "platform/CCImage_Linux.h"
#include "platform/Configuration.h"
#include "platform/StandInShareServices.h"
#include "support/temp_files.h"

using razorbill::ShareStandInOptions;
using razorbill::StandInMailComposer;
using razorbill::StandInMessageComposer;
using razorbill::StandInShareSheet;
using razorbill::StandInSocialComposer;

namespace {

using Text = RZShareKitHelper_Linux::Text;

// A 4 x 2 engine image: opaque red, the caller holds one reference.
engine::CCImage* redImage() {
    std::vector<unsigned char> pixels(4 * 2 * 4);
    // Four bytes a pixel, red first and alpha last; green and blue stay 0 from the vector's
    // constructor.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    auto* image = new engine::CCImage();
    image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), engine::CCImage::kFmtRawData, 4,
                             2, 8);
    return image;
}

// What an independent tool reads from a file (Python).
std::string python(const std::string& script, const std::string& path) {
    // Script and path both stand between single quotes for the shell, so neither may contain one;
    // the scripts below use double quotes inside.
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + path + "'";
    std::string out;
    // A pipe that cannot be opened gives an empty string, which matches none of the expected
    // outputs.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// The picture decides the shape of the list: with one, message and link are joined by a newline
// into a single text item before the image; without one, the link becomes a URL item of its own,
// or is left out when absent.
TEST(ShareSheetItems, WithAPictureMessageAndLinkShareOneText) {
    lftest::TempFolder unused;
    engine::CCImage* image = redImage();
    const CCImage_Linux picture(image);
    // Gives up the creator's reference early, so the width of 4 checked below must come from what
    // the wrapper itself holds.
    image->release();
    auto items = RZShareKitHelper_Linux::shareSheetItems(Text("Run!"), picture, Text("https://x.example"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, ShareSheet::Item::kText);
    EXPECT_EQ(items[0].text, "Run!\nhttps://x.example");
    EXPECT_EQ(items[1].kind, ShareSheet::Item::kImage);
    EXPECT_EQ(items[1].image.width(), 4);

    items = RZShareKitHelper_Linux::shareSheetItems(std::nullopt, picture, std::nullopt);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "\n");  // absent parts read as ""

    // A default-constructed CCImage_Linux stands for "no picture".
    items = RZShareKitHelper_Linux::shareSheetItems(Text("Run!"), CCImage_Linux(), Text("https://x.example"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Run!");
    EXPECT_EQ(items[1].kind, ShareSheet::Item::kUrl);
    EXPECT_EQ(items[1].text, "https://x.example");

    items = RZShareKitHelper_Linux::shareSheetItems(Text("Run!"), CCImage_Linux(), std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "Run!");
}

class ShareTest : public ::testing::Test {
protected:
    // The configuration is shared by the whole process; a service switched off in one test would
    // stay off for the next.
    void TearDown() override { razorbill::Configuration::shared().reset(); }
    void SetUp() override {
        ShareStandInOptions options;
        options.sharedFolder = folder / "Shared/";
        // Jobs wait here until drain(), which lets a test inspect the files before the outcome is
        // delivered.
        options.postToMainThread = [this](std::function<void()> job) { posted.push_back(std::move(job)); };
        mail = std::make_unique<StandInMailComposer>(options);
        sheet = std::make_unique<StandInShareSheet>(options);
        social = std::make_unique<StandInSocialComposer>(options);
        message = std::make_unique<StandInMessageComposer>(options);
    }

    std::unique_ptr<RZShareKitHelper_Linux> helper(bool withSheet) {
        RZShareKitHelper_Linux::Host host;
        host.mail = mail.get();
        host.message = message.get();
        host.social = social.get();
        host.shareSheet = withSheet ? sheet.get() : nullptr;
        // Keeps the message text alone; the button callback is dropped, so no alert is ever
        // answered.
        host.showAlert = [this](const std::string&, const std::string& text, const std::vector<std::string>&,
                                std::function<void(int)>) { alerts.push_back(text); };
        return std::make_unique<RZShareKitHelper_Linux>(host);
    }

    // Runs the main queue; returns what RZShareKitCallback logged.
    std::string drain() {
        // Anything printed while the jobs run is captured, so an empty result means that no
        // callback logged a line.
        testing::internal::CaptureStdout();
        // A running job may post another one. Swapping keeps the vector being walked unchanged,
        // and the loop goes on until nothing new has arrived.
        while (!posted.empty()) {
            std::vector<std::function<void()>> jobs;
            jobs.swap(posted);
            for (auto& job : jobs) job();
        }
        return testing::internal::GetCapturedStdout();
    }

    lftest::TempFolder folder;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> alerts;
    std::unique_ptr<StandInMailComposer> mail;
    std::unique_ptr<StandInShareSheet> sheet;
    std::unique_ptr<StandInSocialComposer> social;
    std::unique_ptr<StandInMessageComposer> message;
};

TEST_F(ShareTest, ShareSheetWritesTextAndPictureAndReportsTheChosenActivity) {
    auto kit = helper(true);
    // The second word names the activity chosen on the sheet. The callback then reports that
    // activity, 4 for mail, and not the 0 that was passed to shareContent.
    ASSERT_TRUE(sheet->setOutcome("completed mail"));
    engine::CCImage* image = redImage();
    kit->shareContent(0, Text("Lanternfall"), Text("I ran 00:12.34"), CCImage_Linux(image),
                      Text("https://a.example"));
    image->release();  // the engine image may go at once
    // Read before drain(), so the files must be written by the call itself. Only the length is
    // compared: 21 + 15 + 18 = 54 bytes for the subject, message and link lines with their
    // newlines.
    EXPECT_EQ(lftest::readFile(folder / "Shared/share-text.txt").size(),
              std::string("Subject: Lanternfall\nI ran 00:12.34\nhttps://a.example\n").size());
    // PNG keeps colours exactly, so the pixel can be compared as it was set.
    EXPECT_EQ(python("from PIL import Image; import sys; im=Image.open(sys.argv[1]); print(im.size, "
                     "im.getpixel((0,0)))",
                     folder / "Shared/share-image.png"),
              "(4, 2) (255, 0, 0, 255)\n");
    EXPECT_EQ(drain(), "Engine: RZShareKitCallback::didShare: 4\n");

    sheet->setOutcome("cancelled");  // nothing reported
    kit->shareContent(0, std::nullopt, Text("only text"), CCImage_Linux(), std::nullopt);
    EXPECT_EQ(drain(), "");
    EXPECT_FALSE(lftest::readFile(folder / "Shared/share-text.txt").empty());
    // The first share's picture must not linger, or this text-only share would seem to carry it.
    EXPECT_TRUE(lftest::readFile(folder / "Shared/share-image.png").empty());
}

TEST_F(ShareTest, WithoutAShareSheetMailCarriesTheJpegAttachment) {
    auto kit = helper(false);
    // The first word selects the result; the rest is the reason, which comes back as errMsg.
    ASSERT_TRUE(mail->setOutcome("failed Server said no"));
    engine::CCImage* image = redImage();
    // A line break inside the title would end the Subject header and begin a Bcc header. CR and LF
    // each turn into a space, hence the two spaces in the expected subject and None for Bcc.
    kit->shareContent(0, Text("Lanternfall\r\nBcc: x@y"), std::nullopt, CCImage_Linux(image),
                      Text("https://a.example"));
    image->release();
    // Multipart containers are skipped, leaving the body as parts[0] and the attachment as
    // parts[1].
    const std::string read = python(
        "import sys, email, io; from PIL import Image\n"
        "m = email.message_from_bytes(open(sys.argv[1], \"rb\").read())\n"
        "parts = [p for p in m.walk() if not p.is_multipart()]\n"
        "print(repr(m[\"Subject\"]), m[\"Bcc\"])\n"
        "print(repr(parts[0].get_payload(decode=True).decode()))\n"
        "print(parts[1].get_filename(), Image.open(io.BytesIO(parts[1].get_payload(decode=True))).format)",
        folder / "Shared/mail.eml");
    // The absent message reads as empty, so the body starts with the newline that precedes the
    // link.
    EXPECT_EQ(read, "'Lanternfall  Bcc: x@y' None\n'\\nhttps://a.example'\nattach.jpg JPEG\n");
    EXPECT_EQ(drain(), "Engine: RZShareKitCallback::didShareFailed: 4, errMsg: Server said no\n");
}

TEST_F(ShareTest, UnavailableServicesAreExplained) {
    auto kit = helper(false);
    mail->setAvailable(false);
    message->setAvailable(false);
    razorbill::Configuration::shared().setServiceAvailable("twitter", false);
    // Without a sheet 0 means mail, 5 is the message composer and 7 Twitter; the alerts are
    // expected in this order.
    for (int platform : {0, 5, 7})
        kit->shareContent(platform, std::nullopt, Text("m"), CCImage_Linux(), std::nullopt);
    EXPECT_EQ(alerts,
              (std::vector<std::string>{"Please set your email account first.",
                                        "Sorry, we can't send message on your device.",
                                        "Can't send twitter, please set Twitter account first in Settings"}));
    // A refused share also posts no outcome.
    EXPECT_EQ(drain(), "");
    ASSERT_TRUE(social->setOutcome("sent"));
    kit->shareContent(6, std::nullopt, Text("m"), CCImage_Linux(), Text("https://a.example"));
    EXPECT_EQ(drain(), "Engine: RZShareKitCallback::didShare: 6\n");
    const std::vector<unsigned char> post = lftest::readFile(folder / "Shared/facebook-post.txt");
    // Unlike the sheet's text file, the post has no newline after the link.
    EXPECT_EQ(std::string(post.begin(), post.end()), "m\nhttps://a.example");
}

// The application controller's own share takes the sheet (title as subject) or, without one, the
// mail composer, and reports no outcome either way; with no mail account it explains.
TEST_F(ShareTest, TheControllersShareReportsNothing) {
    AppController controller;
    ASSERT_TRUE(sheet->setOutcome("completed mail"));
    // The controller reaches the share kit through this shared helper, so it has to be set before
    // shareGame is called.
    RZShareKitHelper_Linux::setShared(helper(true));
    engine::CCImage* image = redImage();
    controller.shareGame(Text("Lanternfall"), Text("I ran"), image, Text("https://a.example"));
    const std::vector<unsigned char> text = lftest::readFile(folder / "Shared/share-text.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), "Subject: Lanternfall\nI ran\nhttps://a.example\n");
    // The same outcome makes shareContent log didShare: 4; here the line must be missing.
    EXPECT_EQ(drain(), "");

    ASSERT_TRUE(mail->setOutcome("sent"));
    // Replaces the helper by one without a sheet, so the next share takes the mail path.
    RZShareKitHelper_Linux::setShared(helper(false));
    controller.shareGame(Text("Lanternfall"), Text("I ran"), image, Text("https://a.example"));
    EXPECT_EQ(python("import sys, email\n"
                     "m = email.message_from_bytes(open(sys.argv[1], \"rb\").read())\n"
                     "print(m[\"Subject\"], [p.get_filename() for p in m.walk() if p.get_filename()])",
                     folder / "Shared/mail.eml"),
              "Lanternfall ['attach.jpg']\n");
    EXPECT_EQ(drain(), "");

    mail->setAvailable(false);
    controller.shareGame(std::nullopt, Text("m"), nullptr, std::nullopt);
    EXPECT_EQ(alerts, std::vector<std::string>{"Please set your email account first."});
    image->release();
    RZShareKitHelper_Linux::setShared(nullptr);
}

// The messaging client's thumbnail is the picture fitted into 120 x 120 points: twice the pixels
// on a screen of scale 2, the picture's proportions kept, read back by an independent decoder.
TEST_F(ShareTest, TheWechatThumbnailFitsTheRequestedPoints) {
    // The picture of 400 x 200 is limited by its width: 120 / 400 = 0.3 gives 120 x 60 points,
    // which is 240 x 120 pixels at scale 2.
    struct Case {
        float scale;
        const char* size;
    } cases[] = {{1.0f, "(120, 60)"}, {2.0f, "(240, 120)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The director is shared by the process, so the scale is put back to 1 after the loop.
        engine::CCDirector::sharedDirector()->setContentScaleFactor(c.scale);
        RZShareKitHelper_Linux::Host host;
        host.wechatInstalled = [] { return true; };
        host.wechatApiSupported = [] { return true; };
        // Declared before kit because the callback holds a reference to it.
        std::vector<RZShareKitHelper_Linux::WechatRequest> sent;
        host.sendWechat = [&sent](const RZShareKitHelper_Linux::WechatRequest& r) { sent.push_back(r); };
        RZShareKitHelper_Linux kit(host);
        std::vector<unsigned char> pixels(400 * 200 * 4, 255);
        auto* image = new engine::CCImage();
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), engine::CCImage::kFmtRawData,
                                 400, 200, 8);
        kit.shareContent(1, Text("Lanternfall"), Text("I ran"), CCImage_Linux(image),
                         Text("https://a.example"));
        image->release();
        ASSERT_EQ(sent.size(), 1u);
        // The reader takes a path, so the JPEG bytes go through a file; "wb" lets the second case
        // overwrite the first.
        const std::string path = folder / "thumb.jpg";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(sent[0].thumbnailJpeg.data(), 1, sent[0].thumbnailJpeg.size(), file);
        std::fclose(file);
        EXPECT_EQ(python("from PIL import Image; import sys; print(Image.open(sys.argv[1]).size)", path),
                  std::string(c.size) + "\n");
        // No engine loop runs here to empty the autorelease pools, so each case clears them
        // itself.
        engine::CCPoolManager::purgePoolManager();
    }
    engine::CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
}

// Files that cannot be written end the screen as failed with the file and the system's
// reason, whatever the configured outcome: the share is never reported done.
TEST_F(ShareTest, AShareWhoseFilesCannotBeWrittenFails) {
    lftest::writeText(folder / "Shared", "a file where the folder should be");
    ASSERT_TRUE(sheet->setOutcome("completed mail"));
    std::vector<ComposeOutcome> outcomes;
    ShareSheet::Item text;
    text.text = "I ran 00:12.34";
    // Calls the sheet directly, since the kit logs nothing for a sheet that failed and the reason
    // could not be seen through it.
    sheet->present({text}, "Lanternfall",
                   [&](const ComposeOutcome& outcome) { outcomes.push_back(outcome); });
    EXPECT_EQ(drain(), "");
    // The failure arrives once, through the queue, in place of the configured "completed mail".
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, ComposeOutcome::kFailed);
    EXPECT_EQ(outcomes[0].text, folder / "Shared/share-text.txt" + ": " + std::strerror(ENOTDIR));

    // Through the share kit: no success is reported.
    auto kit = helper(true);
    engine::CCImage* image = redImage();
    kit->shareContent(0, Text("Lanternfall"), Text("I ran 00:12.34"), CCImage_Linux(image), std::nullopt);
    image->release();
    // A failed mail logs didShareFailed, whereas a failed sheet stays silent.
    EXPECT_EQ(drain(), "");

    // The next screen, with its folder back, is done again.
    ASSERT_EQ(std::remove((folder / "Shared").c_str()), 0);
    // The outcome set at the start still applies, so mail is reported as 4 without setting it
    // again.
    kit->shareContent(0, std::nullopt, Text("only text"), CCImage_Linux(), std::nullopt);
    EXPECT_EQ(drain(), "Engine: RZShareKitCallback::didShare: 4\n");
}

}  // namespace
