/*
 * Drives the advertisement pop-up through its touches and animations and through the download,
 * decoding and caching of its icon. The fixture combines a scene on a virtual clock, a local web
 * server and a temporary data folder, so frames pass when a test asks for them and each icon
 * request can be counted. A test usually builds a unit from JSON, gives it to an alert with
 * reload(), then runs frames until a sprite appears or goes, because icons are read and decoded
 * off the main thread. Sizes are chosen to differ between images, so the width of a sprite tells
 * which image it came from.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RZKit/RZAdKit/RZAdAlertBase.h"
#include "RZKit/RZAdKit/RZAdDate.h"
#include "RZKit/RZAdKit/RZAdIconLoader.h"
#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZAdKit/RZAdKitRequest.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "adkit_test_support.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/platform/CCCountedWork.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch_dispatcher/scene_fixture.h"
#include "featured_server.h"
#include "network/HttpClient.h"
#include "support/stand_in_services.h"
#include "support/temp_files.h"
#include "support/test_settings.h"
#include "test_alert.h"

using engine::CCDictionary;
using engine::CCHttpClient;
using engine::CCString;
using namespace razorbill;

namespace {

// A PNG of the size made by PIL, an independent encoder.
std::string pngOf(int width, int height) {
    // The picture is made by Python in a folder of its own and returned as raw bytes in a string,
    // the form the server's replies take. Zero bytes are kept, because the string is built from
    // the range and not from a C string.
    lftest::TempFolder folder("lf_icon");
    const std::string path = folder / "icon.png";
    const std::string command = "/usr/bin/python3 -c \"from PIL import Image; Image.new('RGBA', (" +
                                std::to_string(width) + ", " + std::to_string(height) +
                                "), (200, 40, 40, 255)).save('" + path + "')\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::vector<unsigned char> bytes = lftest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

class AdAlertTest : public lftest::SceneFixture {
protected:
    // The clock is fixed and the folder and timeouts are set before a pop-up exists, so none of
    // them starts under other values.
    void SetUp() override {
        SceneFixture::SetUp();
        adkit_test::fakeNow() = 1700000000;
        RZAdDate::setClock(&adkit_test::readFakeNow);
        lftest::resetSettings();
        engine::CCFileUtilsLinux::setDataDirectory(data.path());
        CCHttpClient::getInstance()->setTimeoutForConnect(10);
        CCHttpClient::getInstance()->setTimeoutForRead(30);
        server.trust();
        scene = engine::CCScene::create();
        show(scene);
    }
    // The helper and the HTTP client go first, while the test's clock, settings and data folder
    // are still in place. The scene and then the autorelease pool follow.
    void TearDown() override {
        RZAdKitHelper::purgeSharedAdKitHelper();
        CCHttpClient::destroyInstance();
        RZAdDate::setClock(nullptr);
        lftest::resetSettings();
        engine::CCFileUtilsLinux::setDataDirectory("");
        SceneFixture::TearDown();
        engine::CCPoolManager::purgePoolManager();
    }

    // The cast gives null if the text is not a JSON object; the expectation reports that but does
    // not stop the test.
    RZAdUnit* unit(const std::string& json) {
        auto* record = dynamic_cast<CCDictionary*>(RZJSON::create()->objectWithString(json.c_str()));
        EXPECT_NE(record, nullptr);
        return RZAdUnit::create(record);
    }

    // The pop-up with the unit, shown in the scene.
    adkit_test::TestAlert* popUp(RZAdUnit* shown) {
        // The unit is loaded before the alert is shown. The alert is owned by the scene
        // afterwards, so a test that looks at it after it has left must retain it.
        adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
        alert->reload(shown);
        alert->showInNode(scene);
        return alert;
    }

    // Frames of the virtual clock for the seconds given.
    void run(double seconds) {
        // Rounds to the nearest frame at 60 per second: 0.25 s gives 15 frames. Without the added
        // half, a product just under a whole number would lose a frame.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) frame();
    }

    // Taps in design points (origin bottom left) of the 480 x 320 frame.
    void tapAt(float x, float y) { tap(1, x, 320 - y); }
    void tapInstall() { tapAt(140, 110); }
    void tapClose() { tapAt(340, 210); }

    lftest::StandInServices services;
    lftest::TempFolder data{"lf_adalert"};
    adkit_test::FeaturedServer server;
    engine::CCScene* scene = nullptr;
};

TEST_F(AdAlertTest, SitsAboveEverythingAndSwallowsEveryTouch) {
    lftest::RecordingDelegate* below = lftest::RecordingDelegate::make("below");
    dispatcher->addTargetedDelegate(below, -200, false);
    adkit_test::TestAlert* alert = popUp(unit(R"({"AppID":"1"})"));
    alert->retain();
    // Lower numbers are served first. The menu is one step ahead of the alert, so its buttons get
    // a touch before the alert swallows it; with the order reversed they could not be pressed.
    EXPECT_EQ(alert->getTouchPriority(), INT_MIN + 1);
    EXPECT_EQ(alert->getMenu()->getTouchPriority(), INT_MIN);
    EXPECT_EQ(alert->getZOrder(), INT_MAX);
    EXPECT_EQ(alert->getTag(), 0);
    EXPECT_EQ(alert->getAnimationType(), 2);
    // Six frames in, the pop-up is still appearing, and a tap far from its buttons must already be
    // swallowed.
    run(0.1);
    tapAt(10, 10);
    EXPECT_TRUE(takeLog().empty());
    run(0.5);
    tapClose();
    run(0.4);
    EXPECT_EQ(alert->getParent(), nullptr);
    // The same point as before now reaches the delegate below, so the earlier silence came from
    // the pop-up and not from the place tapped.
    tapAt(10, 10);
    EXPECT_EQ(takeLog(), (lftest::Log{"below:began:0", "below:ended:0"}));
    dispatcher->removeDelegate(below);
    alert->release();
}

TEST_F(AdAlertTest, InstallDuringTheShowDoesNothingAfterwardsRecordsTheClickAndLeaves) {
    adkit_test::TestAlert* alert =
        popUp(unit(R"({"AppID":"42","Name":"Jumper","AppUrl":"https://example.org/j"})"));
    alert->retain();
    // Fifteen frames in, the appearing animation is still running. A tap on install is ignored
    // until it ends, which is before 0.55 s.
    run(0.25);
    EXPECT_TRUE(alert->isShowing());
    tapInstall();
    EXPECT_FALSE(alert->isDismissing());
    EXPECT_EQ(alert->getChosenAction(), 0);
    run(0.3);
    EXPECT_FALSE(alert->isShowing());
    tapInstall();
    EXPECT_TRUE(alert->isDismissing());
    EXPECT_EQ(alert->getChosenAction(), 1);
    // The dismissal is unfinished after 0.2 s and over by 0.35 s. The click is recorded when it
    // ends and not at the tap, so the first check must find nothing.
    run(0.2);
    EXPECT_EQ(alert->getParent(), scene);
    EXPECT_EQ(RZAdKitHelper::sharedAdKitHelper()->getClickedUnits()->count(), 0u);
    run(0.15);
    EXPECT_EQ(alert->getParent(), nullptr);
    // Clicks are kept under the store id, here "42".
    EXPECT_NE(RZAdKitHelper::sharedAdKitHelper()->getClickedUnits()->objectForKey("42"), nullptr);
    alert->release();
}

// The first tap decides. The later close and install taps fall into the dismissal, so the action
// stays 0 and no click is stored for the unit.
TEST_F(AdAlertTest, CloseTwiceDismissesOnceAndRecordsNothing) {
    adkit_test::TestAlert* alert = popUp(unit(R"({"AppID":"42"})"));
    alert->retain();
    run(0.6);
    tapClose();
    frame();
    tapClose();
    tapInstall();
    EXPECT_EQ(alert->getChosenAction(), 0);
    run(0.4);
    EXPECT_EQ(alert->getParent(), nullptr);
    EXPECT_FALSE(alert->isDismissing());
    RZAdKitHelper::sharedAdKitHelper();
    EXPECT_EQ(RZAdKitHelper::sharedAdKitHelper()->getClickedUnits()->count(), 0u);
    alert->release();
}

TEST_F(AdAlertTest, IconOfAnEarlierUnitIsIgnored) {
    adkit_test::Reply slow;
    // The first icon is held back by the server, so it can be made to arrive after the alert has
    // moved on to another unit.
    slow.kind = adkit_test::Reply::Stall;
    slow.body = pngOf(30, 30);
    slow.type = "image/png";
    server.set("/a.png", slow);
    server.setBody("/b.png", pngOf(20, 10), "image/png");
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    alert->retain();
    alert->reload(unit(R"({"AppID":"1","IconUrl":")" + server.url("/a.png") + "\"}"));
    EXPECT_NE(alert->getLoadingSprite(), nullptr);
    // Waits until the first request has really reached the server; otherwise the second reload
    // could come before it, and nothing would arrive late.
    ASSERT_TRUE(server.waitForStall());
    alert->reload(unit(R"({"AppID":"2","IconUrl":")" + server.url("/b.png") + "\"}"));
    server.release();
    ASSERT_TRUE(
        adkit_test::runFramesUntil([&] { return server.hits("/a.png") == 1 && alert->getIconSprite(); }));
    // Some further frames give the late answer time to do harm before the icon is checked.
    run(0.2);
    engine::CCSprite* icon = alert->getIconSprite();
    ASSERT_NE(icon, nullptr);
    // The second picture is 20 x 10 and the first 30 x 30, so a width of 20 identifies the right
    // one. Both sides are stretched to 80: 20 x 4 and 10 x 8.
    EXPECT_EQ(icon->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(icon->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(icon->getScaleY(), 8.0f);
    EXPECT_EQ(icon->getPosition().x, 40);
    EXPECT_EQ(alert->getLoadingSprite(), nullptr);
    alert->release();
}

struct BadIcon {
    const char* name;
    adkit_test::Reply::Kind kind;
    int width;  // > 0: a PNG of width x 4 pixels; else the body text
    // Also serves as the target address in the redirect case.
    std::string body;
};

class BadIconTest : public AdAlertTest, public ::testing::WithParamInterface<BadIcon> {};

// Whatever the icon's server does, the spinner goes and no icon appears.
TEST_P(BadIconTest, NoIconAndNoSpinner) {
    const BadIcon& c = GetParam();
    adkit_test::Reply reply;
    reply.kind = c.kind;
    // The same reply is filled in for all cases, and the kind decides how the server answers.
    reply.status = 500;
    reply.body = c.width > 0 ? pngOf(c.width, 4) : c.body;
    reply.type = "image/png";
    reply.location = c.body;
    server.set("/icon.png", reply);
    // Makes the 100 KB body of "TooLarge" exceed the limit without a large transfer. The client is
    // destroyed in the tear-down, so the limit does not reach other tests.
    CCHttpClient::getInstance()->setMaxResponseSize(64 * 1024);
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    alert->retain();
    alert->reload(unit(R"({"AppID":"3","IconUrl":")" + server.url("/icon.png") + "\"}"));
    // The spinner has to be there at first, or the wait for it to go would succeed without a
    // download having been tried.
    ASSERT_NE(alert->getLoadingSprite(), nullptr);
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return alert->getLoadingSprite() == nullptr; }));
    EXPECT_EQ(alert->getIconSprite(), nullptr);
    alert->release();
}

// "TooWide" is one pixel over the limit of 1024, and "Truncated" carries just the eight-byte PNG
// signature. The last argument turns the name of a case into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadIconTest,
    ::testing::Values(BadIcon{"ServerError", adkit_test::Reply::Status, 0, "oops"},
                      BadIcon{"Garbage", adkit_test::Reply::Body, 0, "GIF89a not an image"},
                      BadIcon{"Truncated", adkit_test::Reply::Truncated, 0,
                              std::string("\x89PNG\r\n\x1a\n", 8)},
                      BadIcon{"TooWide", adkit_test::Reply::Body, 1025, ""},
                      BadIcon{"TooLarge", adkit_test::Reply::Body, 0, std::string(100 * 1024, 'x')},
                      BadIcon{"RedirectToFile", adkit_test::Reply::Redirect, 0, "file:///etc/hostname"}),
    [](const ::testing::TestParamInfo<BadIcon>& testCase) { return std::string(testCase.param.name); });

TEST_F(AdAlertTest, IconsComeOnlyFromTheWeb) {
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    for (const char* url :
         {"file:///etc/hostname", "ftp://127.0.0.1/i.png", "javascript:1", "/etc/hostname"}) {
        alert->reload(unit(std::string(R"({"AppID":"3","IconUrl":")") + url + "\"}"));
        // No spinner means that no download was begun. The count of pending responses below
        // confirms this at the client.
        EXPECT_EQ(alert->getLoadingSprite(), nullptr) << url;
    }
    EXPECT_EQ(CCHttpClient::getInstance()->getPendingResponseCount(), 0u);
    // The scheme is compared without regard to case.
    EXPECT_TRUE(RZAdAlertBase::isFetchableIconUrl("HTTPS://example.org/i.png"));
    EXPECT_TRUE(RZAdAlertBase::isFetchableIconUrl("http://example.org/i.png"));
}

TEST_F(AdAlertTest, IconBehindALocalRedirectArrives) {
    adkit_test::Reply hop;
    hop.kind = adkit_test::Reply::Redirect;
    // A relative target: the client has to resolve it against the address it first asked for.
    hop.location = "/real.png";
    server.set("/icon.png", hop);
    server.setBody("/real.png", pngOf(16, 16), "image/png");
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    alert->retain();
    alert->reload(unit(R"({"AppID":"3","IconUrl":")" + server.url("/icon.png") + "\"}"));
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return alert->getIconSprite() != nullptr; }));
    EXPECT_EQ(alert->getIconSprite()->getContentSize().width, 16);
    alert->release();
}

}  // namespace

namespace {

// The limit holds for both sides: 1024 x 2 passes, while 2 x 1025 fails by its height alone.
TEST_F(AdAlertTest, IconImageLimits) {
    const std::string edge = pngOf(1024, 2);
    EXPECT_NE(RZAdAlertBase::createIconImage(std::vector<char>(edge.begin(), edge.end())), nullptr);
    const std::string tall = pngOf(2, 1025);
    EXPECT_EQ(RZAdAlertBase::createIconImage(std::vector<char>(tall.begin(), tall.end())), nullptr);
    // A whole image followed by enough bytes to pass the size limit.
    std::vector<char> padded(edge.begin(), edge.end());
    // The start is the image accepted above, so the refusal comes from the length, one byte over
    // the limit, and not from the picture.
    padded.resize(RZAdAlertBase::kMaxIconBytes + 1, 0);
    EXPECT_EQ(RZAdAlertBase::createIconImage(padded), nullptr);
    EXPECT_EQ(RZAdAlertBase::createIconImage({}), nullptr);
}

// The icon's work is counted from the request until the loader is done, so a frame on the
// virtual clock, which waits for counted work, finds the picture ready whatever the machine's
// speed. The largest icon takes long enough to decode and scale that an uncounted loader is
// still at work when the wait returns.
TEST_F(AdAlertTest, IconWorkIsCountedUntilThePictureIsReady) {
    const std::string large = pngOf(1024, 1024);
    const std::string cached = data / "cached.png";
    lftest::writeFile(cached, large.data(), large.size());
    // Both ways of starting a loader are covered, because each has to count its own work. The
    // loaders are created inside the loop, so one case's work is not waited for in the other.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<RZAdIconLoader>()>>> cases{
        {"download kept in the cache",
         [&] {
             return RZAdIconLoader::decodeDownload({large.begin(), large.end()}, data / "kept.png");
         }},
        {"cache file", [&] { return RZAdIconLoader::readCacheFile(cached); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::unique_ptr<RZAdIconLoader> loader = c.second();
        ASSERT_TRUE(engine::CCCountedWork::waitUntilNone(60));
        EXPECT_TRUE(loader->isDone());
        std::string reason;
        // Hands over the decoded picture, or null with the cause in reason. On success reason
        // stays empty, and 1024 pixels have been reduced to the icon width.
        engine::CCImage* image = loader->takeImage(&reason);
        ASSERT_NE(image, nullptr) << reason;
        EXPECT_EQ(image->getWidth(), RZAdIconLoader::kIconPixels);
        EXPECT_EQ(reason, "");
    }
}

}  // namespace

namespace {

std::string cachesFolder() { return engine::CCFileUtilsLinux::getCachesPath() + "RZAdKit"; }

// Width x height of a PNG as PIL reads it, or "" when it cannot.
std::string pngSize(const std::string& path) {
    // The size is printed without a line break so that it can be compared directly, and Python's
    // error text is discarded so that a failure gives "".
    const std::string command = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                                "'); print('%dx%d' % im.size, end='')\" 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char buffer[64] = {};
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    return std::string(buffer, n);
}

TEST_F(AdAlertTest, IconFilesAreNamedByStoreIdAndVersionInsideTheCacheFolder) {
    CCString* path = unit(R"({"AppID":"123456","IconVersion":"3"})")->getIconFile();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getString(), cachesFolder() + "/123456_3.png");
    struct stat info;
    // Asking for the path also creates the folder, so a caller can write to it straight away.
    EXPECT_EQ(stat(cachesFolder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Without a version the name ends in 0. Twenty digits are still accepted; the list below has
    // one of 21.
    EXPECT_EQ(unit(R"({"AppID":"12345678901234567890"})")->getIconFile()->getString(),
              cachesFolder() + "/12345678901234567890_0.png");
    // The id becomes part of a file name, so one with a slash, dots or a space is refused, as is
    // an empty one. A null path means the icon is not cached.
    for (const char* id : {"../../x", "1/2", "..", "123456789012345678901", "", "12 3"}) {
        EXPECT_EQ(unit(std::string(R"({"IconVersion":"1","AppID":")") + id + "\"}")->getIconFile(), nullptr)
            << id;
    }
    EXPECT_EQ(unit("{}")->getIconFile(), nullptr);
}

TEST_F(AdAlertTest, CachedIconIsShownWithoutARequestAndLeavesNoTexture) {
    RZAdUnit* cached = unit(R"({"AppID":"77","IconVersion":"2","IconUrl":")" + server.url("/77.png") + "\"}");
    // The file is put where the unit itself will look for it. Its width of 24 is checked later to
    // show that it was used.
    const std::string path = cached->getIconFile()->getString();
    const std::string bytes = pngOf(24, 12);
    lftest::writeFile(path, bytes.data(), bytes.size());
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    alert->retain();
    alert->reload(cached);
    // Read and decoded off the main thread, shown on a later frame.
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return alert->getIconSprite() != nullptr; }));
    EXPECT_EQ(alert->getIconSprite()->getContentSize().width, 24);
    EXPECT_EQ(alert->getLoadingSprite(), nullptr);
    // The picture must not stay in the shared texture cache under its path, where it would hold
    // memory after the pop-up has gone.
    EXPECT_EQ(engine::CCTextureCache::sharedTextureCache()->textureForKey(path.c_str()), nullptr);
    // Further frames let a request that was started by mistake reach the server before the hits
    // are counted.
    run(0.2);
    EXPECT_EQ(server.hits("/77.png"), 0);
    alert->release();
}

// A cached icon past the limits (planted, or left by another build) is refused without being
// decoded and fetched again; the fresh download replaces it.
TEST_F(AdAlertTest, CachedIconPastTheLimitsIsRefusedAndFetchedAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    const std::vector<Case> cases{
        {"4096 square",
         [](const std::string& path) {
             const std::string bytes = pngOf(4096, 4096);
             lftest::writeFile(path, bytes.data(), bytes.size());
         }},
        {"2 x 1025",
         [](const std::string& path) {
             const std::string bytes = pngOf(2, 1025);
             lftest::writeFile(path, bytes.data(), bytes.size());
         }},
        {"over the byte limit",
         [](const std::string& path) {
             std::string bytes = pngOf(8, 8);
             // A valid picture with zeros added, so its length is the one thing wrong with it.
             bytes.resize(RZAdAlertBase::kMaxIconBytes + 1, '\0');
             lftest::writeFile(path, bytes.data(), bytes.size());
         }},
        // Not even taken for a file: fetched at once, never opened.
        {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"damaged", [](const std::string& path) { lftest::writeFile(path, "\x89PNG\r\n", 6); }},
    };
    // None of the planted pictures is 40 wide, so that width proves the icon came from the server.
    server.setBody("/fresh.png", pngOf(40, 40), "image/png");
    for (const Case& c : cases) {
        RZAdUnit* planted =
            unit(R"({"AppID":"66","IconVersion":"1","IconUrl":")" + server.url("/fresh.png") + "\"}");
        const std::string path = planted->getIconFile()->getString();
        // The cases share one path. The file left by the previous one must go, because mkfifo
        // fails if the path exists.
        std::remove(path.c_str());
        c.plant(path);
        // The server's count runs on through the cases, so the number before the reload is kept
        // and exactly one more is expected.
        const int hits = server.hits("/fresh.png");
        adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
        alert->retain();
        // Started before the reload and ended after the frames, because the refusal is printed
        // when the loader's result is collected, on a later frame.
        testing::internal::CaptureStdout();
        alert->reload(planted);
        ASSERT_TRUE(adkit_test::runFramesUntil([&] { return alert->getIconSprite() != nullptr; })) << c.name;
        const std::string printed = testing::internal::GetCapturedStdout();
        // The pipe is passed over before a loader is started for it, so no refusal message is
        // expected there.
        if (std::string(c.name) != "named pipe") {
            EXPECT_NE(printed.find("RZAdAlertBase::collectIcon(): cached icon refused: "), std::string::npos)
                << c.name << ": " << printed;
        }
        EXPECT_EQ(alert->getIconSprite()->getContentSize().width, 40) << c.name;
        EXPECT_EQ(server.hits("/fresh.png"), hits + 1) << c.name;
        // The planted file has been replaced on disk too, including the pipe, so the next pop-up
        // would find a good icon.
        EXPECT_EQ(pngSize(path), "40x40") << c.name;
        alert->release();
    }
}

// A large icon is scaled down off the main thread before it becomes a texture, and cached at
// the scaled size.
TEST_F(AdAlertTest, LargeIconIsScaledDownAndCachedSmall) {
    server.setBody("/big.png", pngOf(1024, 512), "image/png");
    RZAdUnit* big = unit(R"({"AppID":"99","IconVersion":"1","IconUrl":")" + server.url("/big.png") + "\"}");
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    alert->retain();
    alert->reload(big);
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return alert->getIconSprite() != nullptr; }));
    // Both sides are divided by 4, from 1024 x 512 to 256 x 128, so the proportions are kept.
    EXPECT_EQ(alert->getIconSprite()->getContentSize().width, 256);
    EXPECT_EQ(alert->getIconSprite()->getContentSize().height, 128);
    // Still drawn into the skin's box.
    EXPECT_FLOAT_EQ(alert->getIconSprite()->getScaleX(), 80.0f / 256);
    EXPECT_EQ(pngSize(cachesFolder() + "/99_1.png"), "256x128");
    alert->release();
}

TEST_F(AdAlertTest, IconDownloadsTakeThirtySecondsAtMost) {
    // The request is built but not sent, so its timeout and address can be checked without a
    // server.
    RZAdKitRequest* request =
        RZAdAlertBase::createIconRequest(unit(R"({"AppID":"1","IconUrl":"https://127.0.0.1/i.png"})"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->getTimeout(), 30);
    EXPECT_EQ(std::string(request->getUrl()), "https://127.0.0.1/i.png");
    // Null for an address that may not be fetched and for a unit with no address, so the caller
    // has to check before sending.
    EXPECT_EQ(RZAdAlertBase::createIconRequest(unit(R"({"AppID":"1","IconUrl":"file:///i.png"})")), nullptr);
    EXPECT_EQ(RZAdAlertBase::createIconRequest(unit(R"({"AppID":"1"})")), nullptr);
}

TEST_F(AdAlertTest, DownloadedIconIsKeptInTheCacheForTheNextPopUp) {
    server.setBody("/88.png", pngOf(30, 20), "image/png");
    RZAdUnit* fresh = unit(R"({"AppID":"88","IconVersion":"5","IconUrl":")" + server.url("/88.png") + "\"}");
    adkit_test::TestAlert* alert = adkit_test::TestAlert::create();
    alert->retain();
    alert->reload(fresh);
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return alert->getIconSprite() != nullptr; }));
    // Smaller than the reduced size, so it is stored as it came and not enlarged. The file is
    // already complete when the icon appears.
    EXPECT_EQ(pngSize(cachesFolder() + "/88_5.png"), "30x20");
    alert->release();

    // A store id that cannot name a file: the icon is shown but nothing is written.
    server.setBody("/odd.png", pngOf(8, 8), "image/png");
    adkit_test::TestAlert* other = adkit_test::TestAlert::create();
    other->retain();
    // This id gives no cache path, yet the address is good, so the download goes ahead and just
    // the storing is left out.
    other->reload(unit(R"({"AppID":"../88","IconUrl":")" + server.url("/odd.png") + "\"}"));
    ASSERT_TRUE(adkit_test::runFramesUntil([&] { return other->getIconSprite() != nullptr; }));
    other->release();
    const std::string listing = data.path() + "listing.txt";
    // The shell creates the listing before find runs, so the listing names itself and is skipped
    // below.
    ASSERT_EQ(std::system(("find '" + data.path() + "' -type f > '" + listing + "'").c_str()), 0);
    std::ifstream in(listing);
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);) {
        if (line != listing) files.push_back(line.substr(data.path().size()));
    }
    // The whole data folder is searched, so a file written outside the icon folder, as "../88"
    // might cause, would show up here as well.
    EXPECT_EQ(files, std::vector<std::string>{"Caches/RZAdKit/88_5.png"});
}

}  // namespace
