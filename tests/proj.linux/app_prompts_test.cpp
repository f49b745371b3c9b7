/*
 * Checks the decisions behind the application's prompts without showing a dialog. Text or a
 * dictionary from a service goes in, and an Alert with a tag, texts, buttons and string data comes
 * out. That tag and the index of the pressed button then go to handleButton, which receives its
 * effects as callbacks, so Recorder can take the place of the system. Button order in an alert and
 * the indexes handled later therefore have to agree. Version comparison, review addresses, the
 * filter for outside addresses and the support mail are checked directly on their inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppPrompts.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "platform/UrlService.h"

using namespace app_prompts;
using engine::CCDictionary;
using engine::CCString;

namespace {

// Gives each test its own autorelease pool, so the engine objects created in it are released when
// it ends. Push and pop have to stay paired, or a later test would release into the wrong pool.
class PromptsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { engine::CCPoolManager::sharedPoolManager()->pop(); }
};

// Text order would give the wrong answer for several of these: "1.10" sorts before "1.2" and
// "10.0" before "9.0", while as numbers 10 is above 2 and above 9.
TEST(Versions, ComponentsCompareAsNumbers) {
    EXPECT_FALSE(versionIsLower("1.10", "1.2"));
    EXPECT_TRUE(versionIsLower("1.2", "1.10"));
    EXPECT_TRUE(versionIsLower("7.0.4", "7.1"));
    EXPECT_FALSE(versionIsLower("10.0", "9.0"));
    // A further component of 0 does not make the shorter version higher, while the further 1 in
    // the next line does make the longer one higher.
    EXPECT_FALSE(versionIsLower("1.0", "1"));
    EXPECT_TRUE(versionIsLower("1.0", "1.0.1"));
}

// The flags are tried in order. In the second row at70 decides although tablet is set too, and the
// device matters once both version flags are false.
TEST(ReviewUrl, ChosenBySystemVersionThenDevice) {
    struct Case {
        bool at71, at70, tablet;
        const char* url;
    } cases[] = {
        {true, true, true,
         "itms-apps://store.example/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?type=Purple+Software&id=42"},
        {false, true, true, "itms-apps://store.example/app/id42"},
        {false, false, true, "itms-apps://second.example/WebObjects/MZStore.woa/wa/viewSoftware?id=42"},
        {false, false, false,
         "itms-apps://store.example/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?id=42&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+"
         "Software"},
    };
    for (const Case& c : cases) {
        // The second host appears in the tablet address alone; the other forms are built on the
        // first.
        const std::string url = reviewUrl(c.at71, c.at70, c.tablet, "store.example", "second.example", "42");
        EXPECT_EQ(url, c.url);
        // On a desktop every one of them is the game's page on the store's web site.
        EXPECT_EQ(razorbill::UrlService::webPageForStoreUrl(url, "apps.example"),
                  storeWebPage("apps.example", "42"))
            << url;
    }
    EXPECT_EQ(storeWebPage("apps.example", "77"), "https://apps.example/app/id77?mt=8");
}

TEST_F(PromptsTest, HomeUpdateFollowsVersionAndRequiredStoreId) {
    Alert alert;
    const char* newer =
        R"({"English":{"UpdateVersion":"1.2","UpdateAppId":"9","UpdateUrl":"https://x.example/dl",
        "UpdateUrlScheme":"newgame://"},"Chinese":{"UpdateAppId":"9","UpdateContent":"更新"}})";
    // The offered version is 1.2. An installed 1.10 is already higher, since 10 is above 2, so
    // there is no prompt, while 1.1 is lower and gets one.
    EXPECT_FALSE(homeUpdateAlert(newer, "1.10", false, &alert));
    ASSERT_TRUE(homeUpdateAlert(newer, "1.1", false, &alert));
    EXPECT_EQ(alert.tag, 1004);
    EXPECT_EQ(alert.title, "New Version");
    // The English entry has no UpdateContent, so the built-in text takes its place.
    EXPECT_EQ(alert.message, "New version found, please update to latest version.");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Update Now"});
    EXPECT_EQ(alert.userObject.at("appId"), "9");
    EXPECT_EQ(alert.userObject.at("url"), "https://x.example/dl");
    EXPECT_EQ(alert.userObject.at("urlScheme"), "newgame://");

    // Without a version the prompt shows on every launch.
    ASSERT_TRUE(homeUpdateAlert(newer, "5.0", true, &alert));
    EXPECT_EQ(alert.title, "发现新版本");
    EXPECT_EQ(alert.message, "更新");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"立即更新"});
    // The same Alert held an address from the English prompt, so this also shows that a new prompt
    // does not keep old data. With no address stored, the button handler can fall back to the
    // store page for the appId.
    EXPECT_EQ(alert.userObject.count("url"), 0u);

    // Covers input that is not JSON, a top level or language entry that is not an object, a
    // missing UpdateAppId, and one given as a number. An identifier has to be text to be accepted.
    for (const char* nothing : {"", "not json", "[1]", R"({"English":"x"})",
                                R"({"English":{"UpdateUrl":"u"}})", R"({"English":{"UpdateAppId":9}})"})
        EXPECT_FALSE(homeUpdateAlert(nothing, "1.0", false, &alert)) << nothing;
    // A null pointer is accepted and means there is nothing to offer.
    EXPECT_FALSE(homeUpdateAlert(nullptr, "1.0", false, &alert));
}

TEST_F(PromptsTest, InHouseAdHidesForAnInstalledGameAndFillsDefaults) {
    Alert alert;
    const char* ad = R"({"English":{"AppId":"5","URLScheme":"other://","Url":""}})";
    // The callback answers whether an address can be opened. If the advertised game's scheme can,
    // the game is already installed and the advertisement is held back.
    EXPECT_FALSE(inHouseAdAlert(
        ad, false, [](const std::string& url) { return url == "other://"; }, &alert));
    ASSERT_TRUE(inHouseAdAlert(
        ad, false, [](const std::string&) { return false; }, &alert));
    EXPECT_EQ(alert.tag, 1003);
    EXPECT_EQ(alert.title, "Featured Game");
    EXPECT_EQ(alert.message, "We have featured game for you！Try it now.");
    // The declining button comes first, so index 0 dismisses and index 1 is the press that
    // handleButton acts on for tag 1003.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"No,Thanks", "Play Now"}));
    EXPECT_EQ(alert.userObject.count("url"), 0u);
    EXPECT_EQ(alert.userObject.at("appId"), "5");
    // Defaults are filled in field by field: the title and the cancel button come from the entry,
    // the message and the other button from the built-in texts.
    const char* zh = R"({"Chinese":{"AppId":"5","Title":"新","CancelButton":"不"}})";
    ASSERT_TRUE(inHouseAdAlert(
        zh, true, [](const std::string&) { return false; }, &alert));
    EXPECT_EQ(alert.title, "新");
    EXPECT_EQ(alert.message, "推荐您一个新游戏。");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"不", "立即下载"}));
}

// The answer must be a dictionary whose "update" says yes. The other fields count when they are
// strings; any other type is treated as if the field were absent.
TEST_F(PromptsTest, AnalyticsUpdateTakesOnlyTexts) {
    Alert alert;
    std::string url;
    CCDictionary* result = CCDictionary::create();
    EXPECT_FALSE(analyticsUpdateAlert(result, false, &alert, &url));
    result->setObject(CCString::create(std::string("NO")), "update");
    EXPECT_FALSE(analyticsUpdateAlert(result, false, &alert, &url));
    EXPECT_FALSE(analyticsUpdateAlert(CCString::create(std::string("YES")), false, &alert, &url));

    result->setObject(razorbill::RZNumber::create(true), "update");
    result->setObject(razorbill::RZNumber::create(2), "version");
    result->setObject(razorbill::RZNumber::create(3), "update_log");
    result->setObject(CCDictionary::create(), "path");
    ASSERT_TRUE(analyticsUpdateAlert(result, false, &alert, &url));
    EXPECT_EQ(alert.tag, 1002);
    // The title is a prefix followed by the version. Here the version is a number and is dropped,
    // which leaves the space at the end.
    EXPECT_EQ(alert.title, "New Version ");
    EXPECT_EQ(alert.message, "New version found on App Store, update application now?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Cancel", "Update"}));
    EXPECT_EQ(url, "");

    result->setObject(CCString::create(std::string("2.0")), "version");
    // The update log can itself be JSON text with an entry per language. The English prompt takes
    // "Default" and the Chinese one takes "Chinese".
    result->setObject(CCString::create(std::string(R"({"Chinese":"中文","Default":"Plain"})")), "update_log");
    result->setObject(CCString::create(std::string("https://dl.example/2.0")), "path");
    ASSERT_TRUE(analyticsUpdateAlert(result, false, &alert, &url));
    EXPECT_EQ(alert.title, "New Version 2.0");
    EXPECT_EQ(alert.message, "Plain");
    // The address comes back through its own parameter and not in userObject, matching
    // handleButton, which takes it as a separate argument.
    EXPECT_EQ(url, "https://dl.example/2.0");
    ASSERT_TRUE(analyticsUpdateAlert(result, true, &alert, &url));
    EXPECT_EQ(alert.title, "发现新版本 2.0");
    EXPECT_EQ(alert.message, "中文");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"下次再说", "立即更新"}));
}

// Records what the buttons do.
struct Recorder {
    std::vector<std::string> opened;
    std::vector<std::string> events;
    std::vector<std::string> refused;  // addresses the system will not open
    bool didRate = false;
    // Neither counter starts at a value the handler would write, so a threshold of 15 and a play
    // count of 0 prove that both were set.
    int showRatePlayTimes = 10;
    int playGameTimes = 3;
    int rateUrlOpened = 0;
    bool rateUrlOpens = true;

    // The callbacks capture this object, so the returned actions may be used only while the
    // recorder is alive and has not been moved.
    ButtonActions actions() {
        ButtonActions a;
        a.openUrl = [this](const std::string& url) {
            // A refused address returns false and is not recorded, so the list holds what really
            // opened and the handler gets its cue to try a fallback.
            for (const std::string& r : refused)
                if (r == url) return false;
            opened.push_back(url);
            return true;
        };
        a.openRateUrl = [this] {
            ++rateUrlOpened;
            return rateUrlOpens;
        };
        a.appUrl = [] { return std::string("https://apps.example/app/id1?mt=8"); };
        a.storePageFor = [](const std::string& id) { return "https://apps.example/app/id" + id + "?mt=8"; };
        a.logEvent = [this](const std::string& name) { events.push_back(name); };
        a.getDidRate = [this] { return didRate; };
        a.setDidRate = [this](bool value) { didRate = value; };
        a.getShowRatePlayTimes = [this] { return showRatePlayTimes; };
        a.setShowRatePlayTimes = [this](int value) { showRatePlayTimes = value; };
        a.setPlayGameTimes = [this](int value) { playGameTimes = value; };
        return a;
    }
};

TEST(PromptButtons, RateRemindMeLaterRaisesTheThresholdByFive) {
    Recorder r;
    // Index 0 is the reminder button. It raises the threshold from 10 to 15 and sets the play
    // count back to 0, so the player is asked again after a longer stretch of play.
    handleButton(1001, 0, {}, "", r.actions());
    EXPECT_EQ(r.showRatePlayTimes, 15);
    EXPECT_EQ(r.playGameTimes, 0);
    EXPECT_EQ(r.rateUrlOpened, 0);
    // A review page that did not open leaves the player unrated, so the prompt comes back.
    r.rateUrlOpens = false;
    handleButton(1001, 1, {}, "", r.actions());
    EXPECT_EQ(r.rateUrlOpened, 1);
    EXPECT_FALSE(r.didRate);
    r.rateUrlOpens = true;
    handleButton(1001, 1, {}, "", r.actions());
    EXPECT_EQ(r.rateUrlOpened, 2);
    EXPECT_TRUE(r.didRate);
    // The order has to match the indexes pressed above: 0 for the reminder and 1 for rating.
    EXPECT_EQ(rateAlert("Lanternfall", false).buttons, (std::vector<std::string>{"Remind me later", "Rate"}));
    EXPECT_EQ(rateAlert("Lanternfall", true).buttons, (std::vector<std::string>{"稍后显示", "去评价"}));
}

TEST(PromptButtons, EachTagOpensItsAddressOrFallsBack) {
    {
        Recorder r;
        // With the download address refused, the update button falls back to the application's own
        // store page. Index 0 cancels and opens nothing.
        r.refused = {"https://dl.example/x"};
        handleButton(1002, 1, {}, "https://dl.example/x", r.actions());
        EXPECT_EQ(r.opened, std::vector<std::string>{"https://apps.example/app/id1?mt=8"});
        handleButton(1002, 0, {}, "https://dl.example/x", r.actions());
        EXPECT_EQ(r.opened.size(), 1u);
    }
    {
        Recorder r;
        // Without an address the advertisement opens the store page built from its appId; with
        // one, as in the next call, that address is used instead.
        handleButton(1003, 1, {{"appId", "8"}}, "", r.actions());
        handleButton(1003, 1, {{"appId", "8"}, {"url", "https://promo.example"}}, "", r.actions());
        handleButton(1003, 0, {{"appId", "8"}}, "", r.actions());
        // Two entries for three presses: the click is logged for the accepting button and not for
        // the declining one.
        EXPECT_EQ(r.events, (std::vector<std::string>{"ClickInHouseAd", "ClickInHouseAd"}));
        EXPECT_EQ(r.opened,
                  (std::vector<std::string>{"https://apps.example/app/id8?mt=8", "https://promo.example"}));
    }
    {
        Recorder r;
        // The scheme of the new game is tried first. While it is refused the store page opens;
        // once it is accepted, the same press starts the game directly.
        r.refused = {"newgame://"};
        handleButton(1004, 0, {{"appId", "9"}, {"urlScheme", "newgame://"}}, "", r.actions());
        EXPECT_EQ(r.opened, std::vector<std::string>{"https://apps.example/app/id9?mt=8"});
        r.refused.clear();
        handleButton(1004, 0, {{"appId", "9"}, {"urlScheme", "newgame://"}}, "", r.actions());
        EXPECT_EQ(r.opened.back(), "newgame://");
    }
}

TEST(OutsideUrls, OnlyWebStoreAndInstalledSchemesWithinTheLengthCap) {
    // One scheme counts as installed, so "weixin" passes and "other" is refused. The store's
    // scheme is passed as its own argument and needs no such answer.
    auto installed = [](const std::string& scheme) { return scheme == "weixin"; };
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://example.org/x", true},
        {"HTTP://example.org", true},
        {"itms-apps://store/app", true},
        {"weixin://dl", true},
        {"file:///etc/passwd", false},
        {"FILE:/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"other://x", false},
        {"no scheme", false},
        {"", false},
        {"https://a.example/\nx", false},
        {"-x://y", false},
        {"https://" + std::string(kMaxOutsideUrlLength, 'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableOutsideUrl(c.url, "itms-apps", installed), c.ok) << c.url;
}

// The system name and version are separate arguments that share one line of the body. The blank
// lines after the request leave the player room to write above the device details.
TEST(SupportMail, SubjectAndBodyCarryTheAppAndDevice) {
    const SupportMail mail =
        supportMail("Lanternfall", "1.0", "phone", "Linux", "6.1", "support@lanternfall.example.org", false);
    EXPECT_EQ(mail.subject, "Lanternfall V1.0 Support");
    EXPECT_EQ(mail.recipient, "support@lanternfall.example.org");
    EXPECT_EQ(
        mail.body,
        "Please leave your suggestions and advice to us.\n\n\n\nThe following information is valuable for us "
        "to confirm the problem. Please keep in on.\nApp Name: Lanternfall\nApp Version: 1.0\nDevice: "
        "phone\nOS Version: Linux 6.1\n");
    // The last argument selects the Chinese wording, while the application name and version keep
    // the same place in the subject.
    EXPECT_EQ(supportMail("L", "2", "d", "s", "v", "a", true).subject, "L V2 支持");
}

}  // namespace
