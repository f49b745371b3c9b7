/*
 * Copies the application facts and the player's switches to and from a coder under fixed string
 * keys. Reading supplies a default for each missing key and brings numbers into range, so the rest
 * of the game can use the fields unchecked. The stored version is an owned string, released when
 * replaced and in the destructor.
 */
#include "Model/AppData.h"

#include <string>

#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCPlatformMacros.h"

using engine::CCString;
using razorbill::RZCoder;
using razorbill::RZGameCommon;

AppInfo::AppInfo() : m_localAppVersion(new CCString("")) {}

AppInfo::~AppInfo() { CC_SAFE_RELEASE(m_localAppVersion); }

void AppInfo::encodeWithCoder(RZCoder* coder) {
    // The key texts are the save format: a renamed key makes older files fall back to the default
    // for that value. Each must match its twin in initWithCoder.
    coder->encodeStringForKey(m_localAppVersion, "localAppVersion");
    coder->encodeBoolForKey(m_didRate, "didRate");
    coder->encodeIntForKey(m_showRatePlayTimes, "showRatePlayTimes");
    coder->encodeIntForKey(m_playGameTimes, "playGameTimes");
}

void AppInfo::initWithCoder(RZCoder* coder) {
    CCString* version = coder->decodeStringForKey("localAppVersion", CCString::create(std::string("1.0.0")));
    if (version) {
        // Retained before the old string is released, in case both are the same object; the
        // decoded string is not owned until then.
        version->retain();
        CC_SAFE_RELEASE(m_localAppVersion);
        m_localAppVersion = version;
    }
    m_didRate = coder->decodeBoolForKey("didRate", false);
    // The file is outside input: an interval of 0 would divide by zero on every menu entry.
    m_showRatePlayTimes =
        clampShowRatePlayTimes(coder->decodeIntForKey("showRatePlayTimes", kDefaultShowRatePlayTimes));
    // A negative count from the file starts again at 0.
    const int played = coder->decodeIntForKey("playGameTimes", 0);
    m_playGameTimes = played < 0 ? 0 : played;
}

CCString* AppInfo::currentAppVersion() const { return RZGameCommon::getAppVersion(); }

CCString* AppInfo::appName() const { return RZGameCommon::getAppName(); }

int AppInfo::clampShowRatePlayTimes(int times) {
    // Examples: -3 and 0 give 5, 12 stays 12, and 50 gives 20.
    if (times <= 0) return kDefaultShowRatePlayTimes;
    return times > kMaxShowRatePlayTimes ? kMaxShowRatePlayTimes : times;
}

void AppInfo::setShowRatePlayTimes(int times) {
    // The field is within 1 to 20 from construction on, so an equal value needs no clamping.
    if (times == m_showRatePlayTimes) return;
    m_showRatePlayTimes = clampShowRatePlayTimes(times);
}

bool AppInfo::updateVersion() {
    CCString* running = currentAppVersion();
    // A missing running version counts as empty text, which keeps the comparison below free of
    // null.
    const std::string runningText = running ? running->getCString() : "";
    if (m_localAppVersion && runningText == m_localAppVersion->getCString()) return false;
    // The new string starts with one reference, which this object owns and later releases, so no
    // retain is needed.
    CCString* adopted = new CCString(runningText);
    CC_SAFE_RELEASE(m_localAppVersion);
    m_localAppVersion = adopted;
    return true;
}

void AppSetting::encodeWithCoder(RZCoder* coder) {
    coder->encodeBoolForKey(m_backgroundSoundOn, "isBackgroundSoundOn");
    coder->encodeBoolForKey(m_effectSoundOn, "isEffectSoundOn");
    coder->encodeBoolForKey(m_localNotificationOn, "isLocalNotificationOn");
}

void AppSetting::initWithCoder(RZCoder* coder) {
    // Missing keys leave the switches on, the same as the member initialisers; change both
    // together so that a new player and an older file behave alike.
    m_backgroundSoundOn = coder->decodeBoolForKey("isBackgroundSoundOn", true);
    m_effectSoundOn = coder->decodeBoolForKey("isEffectSoundOn", true);
    m_localNotificationOn = coder->decodeBoolForKey("isLocalNotificationOn", true);
}
