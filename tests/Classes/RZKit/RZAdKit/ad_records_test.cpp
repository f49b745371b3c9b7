/*
 * Checks the records under the featured-games kit, the ad unit and the ad date, without a server
 * or the shared helper. A unit is filled in two ways, from a list record (JSON text parsed into a
 * dictionary and given to create()) or from a coder by initWithCoder(), and the text limits are
 * tried on both. Dates take their time from the fixture's fake clock, which starts each test at
 * 1700000000, so ages and fallbacks compare with exact numbers. Tests move that clock before
 * making a date whenever the date should differ from now.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "RZKit/RZAdKit/RZAdDate.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "adkit_test_support.h"

using engine::CCDictionary;
using engine::CCString;
using namespace razorbill;

namespace {

class AdRecordsTest : public adkit_test::AdKitTest {
protected:
    // A unit made from one list record written as JSON.
    RZAdUnit* unitFrom(const std::string& json) {
        // The cast gives null when the text is not a JSON object. The check then reports the text
        // but does not stop the test, as EXPECT is not fatal.
        auto* record = dynamic_cast<CCDictionary*>(RZJSON::create()->objectWithString(json.c_str()));
        EXPECT_NE(record, nullptr) << json;
        return RZAdUnit::create(record);
    }

    // Encodes the record into a fresh coder and decodes that into a fresh unit.
    RZAdUnit* roundTrip(RZAdUnit* unit) {
        // The coder is the only link between the two units, so a value in the copy that differs
        // from the defaults must have been both stored and read back.
        RZCoder* coder = RZCoder::create(nullptr);
        unit->encodeWithCoder(coder);
        RZAdUnit* copy = RZAdUnit::create();
        copy->initWithCoder(coder);
        return copy;
    }
};

// Makes a null string printable, so a mismatch is reported instead of null being dereferenced.
// "<null>" also serves as the expected value of dropped texts in the tables.
std::string textOf(CCString* text) { return text ? text->getString() : "<null>"; }

TEST_F(AdRecordsTest, ListRecordFillsEveryField) {
    RZAdUnit* unit = unitFrom(
        R"({"AppID":"123456789","BundleID":"org.example.jumper","Name":"Jumper","NameZh":"跳跃",)"
        R"("IconVersion":"3","IconUrl":"https://cdn.example.org/i.png","AppUrl":"https://example.org/j",)"
        R"("Price":"0.99","UrlScheme":"jumper","Extra":"ignored"})");
    EXPECT_EQ(textOf(unit->getAppID()), "123456789");
    EXPECT_EQ(textOf(unit->getAppBundleID()), "org.example.jumper");
    EXPECT_EQ(textOf(unit->getAppNameEn()), "Jumper");
    EXPECT_EQ(textOf(unit->getAppNameZh()), "跳跃");
    EXPECT_EQ(unit->getIconVersion(), 3);
    EXPECT_EQ(textOf(unit->getIconUrl()), "https://cdn.example.org/i.png");
    EXPECT_EQ(textOf(unit->getAppUrl()), "https://example.org/j");
    EXPECT_EQ(textOf(unit->getAppUrlScheme()), "jumper");
    EXPECT_FLOAT_EQ(unit->getPrice(), 0.99f);
    // Points come from the price, 0.99 * 100 = 99. The tolerance is needed because 0.99 has no
    // exact float form.
    EXPECT_NEAR(unit->getPoints(), 99.0f, 0.001f);
    EXPECT_EQ(unit->getAdType(), kAdTypeFeatured);
    // The list carries no descriptions.
    EXPECT_EQ(unit->getAppDescriptionEn(), nullptr);
    EXPECT_EQ(unit->getAppDescriptionZh(), nullptr);
}

TEST_F(AdRecordsTest, ValuesOfTheWrongTypeReadAsNullOrZero) {
    // Each kind of wrong type appears once or more: numbers, an array and a JSON null. None is
    // converted to text, so "AppID":123 does not become "123".
    RZAdUnit* unit = unitFrom(R"({"AppID":123,"Name":["x"],"IconVersion":4,"Price":5,"UrlScheme":null})");
    EXPECT_EQ(unit->getAppID(), nullptr);
    EXPECT_EQ(unit->getAppNameEn(), nullptr);
    EXPECT_EQ(unit->getAppUrlScheme(), nullptr);
    // Numbers count only as strings; a missing or non-string version is 0, not 1.
    EXPECT_EQ(unit->getIconVersion(), 0);
    EXPECT_EQ(unit->getPrice(), 0.0f);
    EXPECT_EQ(unit->getPoints(), 0.0f);
    // An empty list record gives version 0, while an empty coder gives 1, as the decoding test
    // below shows. The two ways in must not share one fallback.
    EXPECT_EQ(unitFrom("{}")->getIconVersion(), 0);
}

struct PriceCase {
    const char* text;
    float price;
};

class PriceTest : public AdRecordsTest, public ::testing::WithParamInterface<PriceCase> {};

// Prices are the text's leading number, finite and within 0..10; points are 100 per unit.
TEST_P(PriceTest, PriceIsClampedAndFinite) {
    const PriceCase& c = GetParam();
    // The text goes between JSON quotes without escaping, so a case must not hold a quote or a
    // backslash.
    RZAdUnit* unit = unitFrom(std::string(R"({"Price":")") + c.text + "\"}");
    EXPECT_FLOAT_EQ(unit->getPrice(), c.price) << c.text;
    // Points follow the clamped price and not the text: "12.5" is held to 10 and gives 1000, not
    // 1250.
    EXPECT_FLOAT_EQ(unit->getPoints(), c.price * 100.0f) << c.text;
    EXPECT_TRUE(std::isfinite(unit->getPoints()));
}

// Too large and not finite are different cases. "12.5" is cut to the cap of 10, but "inf" and
// "1e999", which overflows, read as 0, so finiteness has to be decided before clamping. "1e-50" is
// smaller than a float can hold and also ends as 0.
INSTANTIATE_TEST_SUITE_P(Texts, PriceTest,
                         ::testing::Values(PriceCase{"12.5", 10.0f}, PriceCase{"10", 10.0f},
                                           PriceCase{"2.5 dollars", 2.5f}, PriceCase{"  +3", 3.0f},
                                           PriceCase{"abc", 0.0f}, PriceCase{"", 0.0f}, PriceCase{"-4", 0.0f},
                                           PriceCase{"nan", 0.0f}, PriceCase{"inf", 0.0f},
                                           PriceCase{"-inf", 0.0f}, PriceCase{"1e999", 0.0f},
                                           PriceCase{"1e-50", 0.0f}));

struct VersionCase {
    const char* text;
    int version;
};

class IconVersionTest : public AdRecordsTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(IconVersionTest, VersionIsTheLeadingWholeNumberInRange) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(unitFrom(std::string(R"({"IconVersion":")") + c.text + "\"}")->getIconVersion(), c.version)
        << c.text;
}

// A number outside the int range gives 0 and is not held to the nearest limit: 2147483647 is kept,
// 2147483648 is 0. Leading blanks and trailing letters are tolerated, so " 12b" is 12, and
// negative versions are allowed.
INSTANTIATE_TEST_SUITE_P(Texts, IconVersionTest,
                         ::testing::Values(VersionCase{"3", 3}, VersionCase{" 12b", 12},
                                           VersionCase{"-2", -2}, VersionCase{"x7", 0},
                                           VersionCase{"2147483647", 2147483647},
                                           VersionCase{"2147483648", 0},
                                           VersionCase{"99999999999999999999", 0},
                                           VersionCase{"-2147483649", 0}));

TEST_F(AdRecordsTest, CoderRoundTripKeepsNullFieldsAndValues) {
    RZAdUnit* unit =
        unitFrom(R"({"AppID":"42","IconVersion":"7","Price":"12.5","IconUrl":"http://x/i.png"})");
    // A list record yields the featured type, so another type is set here; otherwise a decode that
    // merely left the default would pass.
    unit->setAdType(kAdTypePointWall);
    RZAdUnit* copy = roundTrip(unit);
    EXPECT_EQ(textOf(copy->getAppID()), "42");
    EXPECT_EQ(copy->getAppUrl(), nullptr);
    EXPECT_EQ(copy->getAppNameEn(), nullptr);
    EXPECT_EQ(copy->getAppNameZh(), nullptr);
    EXPECT_EQ(textOf(copy->getIconUrl()), "http://x/i.png");
    EXPECT_EQ(copy->getIconVersion(), 7);
    // The price was already clamped when the list record was read, so 10 and its 1000 points are
    // what the coder carries, not 12.5.
    EXPECT_FLOAT_EQ(copy->getPrice(), 10.0f);
    EXPECT_FLOAT_EQ(copy->getPoints(), 1000.0f);
    EXPECT_EQ(copy->getAdType(), kAdTypePointWall);

    // Null fields are not stored at all; the numbers always are.
    RZCoder* coder = RZCoder::create(nullptr);
    unit->encodeWithCoder(coder);
    // Looks into the coder's own dictionary, because the getters show an absent key and a stored
    // null alike. Its keys are spelled "appUrl", unlike "AppUrl" in the list.
    CCDictionary* fields = coder->getEncodeDic();
    EXPECT_EQ(fields->objectForKey("appUrl"), nullptr);
    EXPECT_EQ(fields->objectForKey("appNameEn"), nullptr);
    EXPECT_NE(fields->objectForKey("points"), nullptr);
    EXPECT_NE(fields->objectForKey("price"), nullptr);
}

TEST_F(AdRecordsTest, DecodingAnEmptyCoderGivesTheDefaults) {
    // The unit is filled first on purpose. Decoding must clear what the coder lacks, and a fresh
    // unit would pass even if old values were left standing.
    RZAdUnit* unit = unitFrom(R"({"AppID":"42","Name":"Old","IconVersion":"7","Price":"3"})");
    unit->initWithCoder(RZCoder::create(nullptr));
    EXPECT_EQ(unit->getAppID(), nullptr);
    EXPECT_EQ(unit->getAppNameEn(), nullptr);
    EXPECT_EQ(unit->getIconVersion(), 1);
    EXPECT_EQ(unit->getPrice(), 0.0f);
    EXPECT_EQ(unit->getPoints(), 0.0f);
    EXPECT_EQ(unit->getAdType(), kAdTypeFeatured);
}

// Texts from the list or the state file are held to their limits: a name is cut at a
// character's start, any other text past its limit is dropped.
TEST_F(AdRecordsTest, LongTextsAreCutOrDroppedWhenRead) {
    const std::string han = "\xe8\xb7\xb3";  // three bytes
    std::string longHan;
    for (int i = 0; i < 1000; ++i) longHan += han;
    std::string cutHan;
    for (int i = 0; i < 42; ++i) cutHan += han;  // 126 bytes: the 43rd would pass 128
    // One byte past the limit and exactly at it. The first must vanish and the second survive
    // whole, so the limit itself is still allowed.
    const std::string longText(kAdUnitMaxTextBytes + 1, '7');
    const std::string fullText(kAdUnitMaxTextBytes, '7');
    // One case feeds both ways in: listKey names the field in a list record, coderKey in the
    // state, and field points to the getter that reads the result from either unit.
    struct Case {
        const char* listKey;
        const char* coderKey;
        std::string value;
        std::string kept;
        CCString* (RZAdUnit::*field)() const;
    };
    // The third case puts a character across the edge: 127 letters leave one byte of the 128, the
    // next character needs three, so it goes entirely and 127 bytes remain.
    const std::vector<Case> cases{
        {"Name", "appNameEn", std::string(1000000, 'a'), std::string(128, 'a'), &RZAdUnit::getAppNameEn},
        {"NameZh", "appNameZh", longHan, cutHan, &RZAdUnit::getAppNameZh},
        {"NameZh", "appNameZh", std::string(127, 'a') + han, std::string(127, 'a'), &RZAdUnit::getAppNameZh},
        {"AppID", "appID", longText, "<null>", &RZAdUnit::getAppID},
        {"AppID", "appID", fullText, fullText, &RZAdUnit::getAppID},
        {"BundleID", "appBundleID", longText, "<null>", &RZAdUnit::getAppBundleID},
        {"UrlScheme", "appUrlScheme", longText, "<null>", &RZAdUnit::getAppUrlScheme},
        {"IconUrl", "iconUrl", "https://" + longText, "<null>", &RZAdUnit::getIconUrl},
        {"AppUrl", "appUrl", "https://" + longText, "<null>", &RZAdUnit::getAppUrl},
    };
    for (const Case& c : cases) {
        CCDictionary* record = CCDictionary::create();
        record->setObject(CCString::create(c.value), c.listKey);
        // The parentheses around the ->* expression are required, since a function call binds
        // tighter than ->*.
        EXPECT_EQ(textOf((RZAdUnit::create(record)->*c.field)()), c.kept) << c.listKey << " from the list";

        RZCoder* coder = RZCoder::create(nullptr);
        coder->encodeStringForKey(CCString::create(c.value), c.coderKey);
        RZAdUnit* decoded = RZAdUnit::create();
        decoded->initWithCoder(coder);
        EXPECT_EQ(textOf((decoded->*c.field)()), c.kept) << c.coderKey << " from the state";
    }
    // Descriptions come only from the state file.
    RZCoder* coder = RZCoder::create(nullptr);
    coder->encodeStringForKey(CCString::create(std::string(5000, 'd')), "appDescriptionEn");
    RZAdUnit* decoded = RZAdUnit::create();
    decoded->initWithCoder(coder);
    EXPECT_EQ(textOf(decoded->getAppDescriptionEn()), std::string(128, 'd'));
}

TEST_F(AdRecordsTest, NameSettersKeepOneReference) {
    RZPointWallUnit* unit = RZPointWallUnit::create();
    CCString* name = CCString::create(std::string("Jumper"));
    // Counts are compared with this starting value, so the test does not depend on how many
    // references create() leaves. Setting the same string twice must add one reference, not two,
    // and setting null must give it back.
    const unsigned int before = name->retainCount();
    unit->setAppNameEn(name);
    unit->setAppNameEn(name);
    EXPECT_EQ(name->retainCount(), before + 1);
    unit->setAppNameEn(nullptr);
    EXPECT_EQ(name->retainCount(), before);
}

TEST_F(AdRecordsTest, DateIsNowAndAgesAgainstOtherDates) {
    RZAdDate* now = RZAdDate::create();
    EXPECT_EQ(now->getSeconds(), 1700000000);
    // Against null the age is counted from 0, so a date that was never set looks extremely old.
    EXPECT_EQ(now->secondsSinceDate(nullptr), 1700000000);

    // A date decoded from a day ago.
    RZCoder* coder = RZCoder::create(nullptr);
    // The clock is a day back only while create() takes its stamp. It is restored before the
    // decoding, so the earlier time can reach the new date only through the coder.
    adkit_test::fakeNow() -= 86400;
    RZAdDate::create()->encodeWithCoder(coder);
    adkit_test::fakeNow() += 86400;
    RZAdDate* old = new RZAdDate();
    old->autorelease();
    old->initWithCoder(coder);
    EXPECT_EQ(now->secondsSinceDate(old), 86400);

    // Without "seconds" the decoded date is now.
    RZAdDate* fresh = new RZAdDate();
    fresh->autorelease();
    // The clock moves after the date was constructed, yet 1700000000 is expected: the fallback is
    // the time of construction, not that of decoding.
    adkit_test::fakeNow() += 5;
    fresh->initWithCoder(RZCoder::create(nullptr));
    EXPECT_EQ(fresh->getSeconds(), 1700000000);
}

TEST_F(AdRecordsTest, DateSecondsAre64Bit) {
    // 2100-01-01: past the 32-bit range, and still a whole number in the coder.
    adkit_test::fakeNow() = 4102444800LL;
    RZCoder* coder = RZCoder::create(nullptr);
    RZAdDate::create()->encodeWithCoder(coder);
    auto* number = dynamic_cast<RZNumber*>(coder->getEncodeDic()->objectForKey("seconds"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->valueType(), kRZNumberTypeInt64);
    // With the clock at 0, a decode that ignored the coder could not give the expected stamp by
    // chance.
    adkit_test::fakeNow() = 0;
    RZAdDate* date = new RZAdDate();
    date->autorelease();
    date->initWithCoder(coder);
    EXPECT_EQ(date->getSeconds(), 4102444800LL);

    // Stamps of the 32-bit era stay plain ints, as older files hold them.
    adkit_test::fakeNow() = 1700000000;
    RZCoder* small = RZCoder::create(nullptr);
    RZAdDate::create()->encodeWithCoder(small);
    EXPECT_EQ(static_cast<RZNumber*>(small->getEncodeDic()->objectForKey("seconds"))->valueType(),
              kRZNumberTypeInt);
}

// Ages between any two 64-bit dates: the difference saturates instead of overflowing.
TEST_F(AdRecordsTest, AgesAcrossTheWhole64BitRangeSaturate) {
    struct Case {
        long long now;
        long long then;
        long long age;
    };
    // Pairs at and just past the edges. -1 - LLONG_MAX is exactly LLONG_MIN and 0 - (LLONG_MIN +
    // 1) is exactly LLONG_MAX, so both fit; LLONG_MAX - (-1) and LLONG_MIN - 1 miss by one and are
    // held to the limit.
    for (const Case& c : {Case{1700000000, LLONG_MIN, LLONG_MAX}, Case{-1, LLONG_MAX, LLONG_MIN},
                          Case{LLONG_MAX, -1, LLONG_MAX}, Case{LLONG_MIN, 1, LLONG_MIN},
                          Case{0, LLONG_MIN + 1, LLONG_MAX}, Case{1700000000, 1699913600, 86400}}) {
        // create() stamps the clock's present value, so the earlier date has to be made before the
        // clock is set to the case's now.
        adkit_test::fakeNow() = c.then;
        RZAdDate* then = RZAdDate::create();
        adkit_test::fakeNow() = c.now;
        EXPECT_EQ(RZAdDate::create()->secondsSinceDate(then), c.age) << c.now << " - " << c.then;
    }
}

// Dates read back must be ones a clock of the years 1970-9999 gives; others mark the
// decode as damaged and leave the date at now.
TEST_F(AdRecordsTest, DecodedDatesOutsideTheYearsAFileMayHoldAreRefused) {
    struct Case {
        const char* seconds;
        bool inRange;
    };
    // Both ends are inclusive: 0 and 253402300799, the last second of 9999, are taken, while -1
    // and 253402300800 are refused.
    for (const Case& c : {Case{"0", true}, Case{"253402300799", true}, Case{"1699990000", true},
                          Case{"-1", false}, Case{"253402300800", false}, Case{"-9223372036854775808", false},
                          Case{"9223372036854775807", false}, Case{"99999999999999", false}}) {
        RZCoder* coder = RZCoder::create(nullptr);
        auto* number = new RZNumber();
        number->initWithText(c.seconds, std::strlen(c.seconds));
        // Putting the number straight into the dictionary goes round encodeWithCoder(), so stamps
        // the kit would refuse can be offered to the decoder.
        coder->getEncodeDic()->setObject(number, "seconds");
        // The dictionary holds its own reference, so the one from new is given up here.
        number->release();
        RZAdDate* date = RZAdDate::create();
        date->initWithCoder(coder);
        EXPECT_EQ(date->decodedOutOfRange(), !c.inRange) << c.seconds;
        EXPECT_EQ(date->getSeconds(), c.inRange ? std::stoll(c.seconds) : 1700000000) << c.seconds;
    }
}

TEST_F(AdRecordsTest, StoreIdsAndSchemesAreCheckedBeforeUse) {
    EXPECT_TRUE(RZAdUnit::isValidAppID("1"));
    EXPECT_TRUE(RZAdUnit::isValidAppID("12345678901234567890"));
    // An id is 1 to 20 ASCII digits, so the 21-digit text fails by length alone. The last text is
    // a full-width digit one, a digit in Unicode but not in ASCII.
    for (const char* id : {"", "123456789012345678901", "12a", "../1", "1/2", " 1", "-1", "１"})
        EXPECT_FALSE(RZAdUnit::isValidAppID(id)) << id;
    EXPECT_FALSE(RZAdUnit::isValidAppID(nullptr));

    for (const char* scheme : {"jumper", "a", "x-game+1.2", "FB123"})
        EXPECT_TRUE(RZAdUnit::isValidUrlScheme(scheme));
    for (const char* scheme : {"", "1abc", "-x", "a b", "a:b", "a/b", "file://", "é"})
        EXPECT_FALSE(RZAdUnit::isValidUrlScheme(scheme)) << scheme;
    EXPECT_FALSE(RZAdUnit::isValidUrlScheme(nullptr));
}

TEST_F(AdRecordsTest, UnitWithoutAValidSchemeIsNotInstalled) {
    EXPECT_FALSE(unitFrom("{}")->isInstalled());
    EXPECT_FALSE(unitFrom(R"({"UrlScheme":"http://evil/"})")->isInstalled());
    // Every system opens web and mail addresses: they say nothing about the game.
    for (const char* scheme : {"http", "HTTPS", "mailto", "file"}) {
        const std::string record = std::string("{\"UrlScheme\":\"") + scheme + "\"}";
        EXPECT_FALSE(unitFrom(record)->isInstalled()) << scheme;
    }
}

}  // namespace
