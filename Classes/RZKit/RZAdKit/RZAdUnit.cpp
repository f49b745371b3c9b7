/*
 * Builds a promoted game's record from a downloaded dictionary or a saved coder, and brings its
 * texts and price within fixed limits on both ways in. Names that are too long are cut, while ids,
 * schemes and addresses are dropped whole. The stored scheme then serves to ask the system whether
 * the game is installed, and the store id with the icon version gives the icon's file name; both
 * are checked again at that point, because they come from outside.
 */
#include "RZKit/RZAdKit/RZAdUnit.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCPlatformMacros.h"

using engine::CCDictionary;
using engine::CCString;

namespace razorbill {

// Points per unit of price: a price of 2 gives 200 points. It is read when a record is created, so
// changing it leaves existing units as they are.
float kPointWallRate = 100.0f;

namespace {

CCString* stringOf(CCDictionary* record, const char* key) {
    // Null both for a missing key and for a value that is not a string, so a wrongly typed field
    // reads like an absent one.
    return dynamic_cast<CCString*>(record->objectForKey(key));
}

// The text's leading whole number: blanks and a sign allowed, digits up to the first other
// character. No number, or one outside the int range, gives 0.
int leadingInt(CCString* text) {
    if (!text) return 0;
    const char* start = text->getCString();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // ERANGE covers numbers too big for long; the comparisons are needed where long is wider than
    // int. "12abc" gives 12, "abc" gives 0.
    if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

// A price: the text's leading number, finite, within 0 and the highest price.
float priceOf(CCString* text) {
    if (!text) return 0.0f;
    const char* start = text->getCString();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod also accepts "inf" and "nan", which the finite check turns into 0. "1.99 USD" gives
    // 1.99.
    if (end == start || !std::isfinite(value) || value <= 0.0) return 0.0f;
    return value > kAdUnitMaxPrice ? kAdUnitMaxPrice : static_cast<float>(value);
}

// The name, cut to at most the limit's bytes without splitting a UTF-8 character.
CCString* limitedName(CCString* name) {
    if (!name || name->getString().size() <= kAdUnitMaxNameBytes) return name;
    const std::string& text = name->getString();
    // text[end] is the first byte to be cut. If it is a continuation byte (10xxxxxx), the cut
    // would fall inside a character, so end moves back to that character's first byte and the
    // whole character goes.
    size_t end = kAdUnitMaxNameBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return CCString::create(text.substr(0, end));
}

// Null instead of a cut text, because a shortened id or address would point to something else.
CCString* limitedText(CCString* text) {
    return text && text->getString().size() > kAdUnitMaxTextBytes ? nullptr : text;
}

float clampedPrice(float price) {
    if (!std::isfinite(price) || price <= 0.0f) return 0.0f;
    return price > kAdUnitMaxPrice ? kAdUnitMaxPrice : price;
}

}  // namespace

RZAdUnit::~RZAdUnit() { CC_SAFE_RELEASE(m_appUrl); }

RZAdUnit* RZAdUnit::create() {
    auto* unit = new RZAdUnit();
    unit->autorelease();
    return unit;
}

RZAdUnit* RZAdUnit::create(CCDictionary* record) {
    RZAdUnit* unit = create();
    if (!record) return unit;
    assign(unit->m_appID, stringOf(record, "AppID"));
    assign(unit->m_appBundleID, stringOf(record, "BundleID"));
    assign(unit->m_appNameEn, stringOf(record, "Name"));
    assign(unit->m_appNameZh, stringOf(record, "NameZh"));
    // An overlong number text is dropped before parsing and reads as 0, just like a missing one.
    unit->m_iconVersion = leadingInt(limitedText(stringOf(record, "IconVersion")));
    assign(unit->m_iconUrl, stringOf(record, "IconUrl"));
    assign(unit->m_appUrl, stringOf(record, "AppUrl"));
    unit->m_price = priceOf(limitedText(stringOf(record, "Price")));
    assign(unit->m_appUrlScheme, stringOf(record, "UrlScheme"));
    // Taken from the price after it was limited, so the points are bounded as well.
    unit->m_points = unit->m_price * kPointWallRate;
    unit->limitTexts();
    return unit;
}

void RZAdUnit::limitTexts() {
    assign(m_appNameEn, limitedName(m_appNameEn));
    assign(m_appNameZh, limitedName(m_appNameZh));
    assign(m_appDescriptionEn, limitedName(m_appDescriptionEn));
    assign(m_appDescriptionZh, limitedName(m_appDescriptionZh));
    // Pointers to the members are listed, so that assign replaces the members themselves and not
    // copies of the pointers.
    for (CCString** text : {&m_appID, &m_appBundleID, &m_appUrlScheme, &m_iconUrl, &m_appUrl})
        assign(*text, limitedText(*text));
}

bool RZAdUnit::isValidAppID(const char* appID) {
    if (!appID) return false;
    const size_t length = std::strlen(appID);
    // The length is checked first, so an empty id fails here and not by slipping through the loop.
    if (length < 1 || length > 20) return false;
    for (size_t i = 0; i < length; ++i) {
        if (appID[i] < '0' || appID[i] > '9') return false;
    }
    return true;
}

bool RZAdUnit::isValidUrlScheme(const char* scheme) {
    if (!scheme) return false;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // This also refuses an empty scheme, whose first character is the terminating zero.
    if (!isLetter(scheme[0])) return false;
    for (const char* c = scheme + 1; *c; ++c) {
        if (!isLetter(*c) && !(*c >= '0' && *c <= '9') && *c != '+' && *c != '-' && *c != '.') return false;
    }
    return true;
}

bool RZAdUnit::isInstalled() const {
    // The scheme comes from the downloaded list: only a real scheme is put to the system,
    // and none that every system opens (which would prove nothing about the game).
    if (!m_appUrlScheme || !isValidUrlScheme(m_appUrlScheme->getCString())) return false;
    // Lowered only for the comparison, since schemes ignore case and "HTTPS" must be caught too.
    // The address put to the system keeps the original spelling.
    std::string lower = m_appUrlScheme->getString();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "http" || lower == "https" || lower == "mailto" || lower == "file") return false;
    const std::string url = m_appUrlScheme->getString() + "://app";
    return RZCanOpenUrlScheme(url.c_str());
}

CCString* RZAdUnit::getIconFile() const {
    // The store id becomes a file name: only digits, so no name leaves the icon folder.
    if (!m_appID || !isValidAppID(m_appID->getCString())) return nullptr;
    CCString* caches = RZGetSystemFilePath(kRZIOSFilePathCaches);
    if (!caches || caches->length() == 0) return nullptr;
    CCString* folder = RZStringByAppendingPathComponent(caches->getCString(), "RZAdKit");
    if (!folder) return nullptr;
    // The folder is made on demand, so this getter can write to the disk even when no icon exists
    // yet.
    if (!RZIsFileExistAtPath(folder->getCString())) RZCreateFolderAtPath(folder->getCString());
    // Store id 12345 with icon version 2 gives "12345_2.png". A raised version gives a new name,
    // so the old picture is not taken for the new one.
    const std::string name = m_appID->getString() + "_" + std::to_string(m_iconVersion) + ".png";
    CCString* path = RZStringByAppendingPathComponent(folder->getCString(), name.c_str());
    if (!path) return nullptr;
    std::string prefix = folder->getString();
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    // The joined path must be exactly the folder, one slash and the name; anything else gives no
    // icon file.
    if (path->getString() != prefix + name) return nullptr;
    return path;
}

void RZAdUnit::encodeWithCoder(RZCoder* coder) {
    if (!coder) return;
    // The base class writes its fields into the same coder, and initWithCoder reads them back in
    // the same order. The key names must stay equal in both methods.
    RZPointWallUnit::encodeWithCoder(coder);
    coder->encodeIntForKey(m_iconVersion, "iconVersion");
    coder->encodeStringForKey(m_appUrl, "appUrl");
    coder->encodeFloatForKey(clampedPrice(m_price), "price");
    coder->encodeIntForKey(static_cast<int>(m_adType), "adType");
}

void RZAdUnit::initWithCoder(RZCoder* coder) {
    if (!coder) return;
    RZPointWallUnit::initWithCoder(coder);
    m_iconVersion = coder->decodeIntForKey("iconVersion", 1);
    assign(m_appUrl, coder->decodeStringForKey("appUrl"));
    // Limited again although encodeWithCoder did so, because the file may hold any number.
    m_price = clampedPrice(coder->decodeFloatForKey("price", 0.0f));
    m_adType = static_cast<RZAdType>(coder->decodeIntForKey("adType", 0));
    // Must come last: it also covers the texts that the base class has just decoded.
    limitTexts();
}

}  // namespace razorbill
