#pragma once

#include "RZKit/RZCoder/RZCoding.h"

namespace engine {
class CCString;
}

// Application facts kept across runs: the version seen last and the rate-prompt bookkeeping.
class AppInfo : public razorbill::RZCoding {
public:
    // Main-menu entries between rate prompts: the default and the largest interval.
    static constexpr int kDefaultShowRatePlayTimes = 5;
    static constexpr int kMaxShowRatePlayTimes = 20;

    AppInfo();
    ~AppInfo() override;

    void encodeWithCoder(razorbill::RZCoder* coder) override;
    void initWithCoder(razorbill::RZCoder* coder) override;

    engine::CCString* localAppVersion() const { return m_localAppVersion; }
    engine::CCString* currentAppVersion() const;
    engine::CCString* appName() const;

    bool getDidRate() const { return m_didRate; }
    void setDidRate(bool didRate) { m_didRate = didRate; }
    int getShowRatePlayTimes() const { return m_showRatePlayTimes; }
    // Kept within 1..20; 0 or less gives the default.
    void setShowRatePlayTimes(int times);
    int getPlayGameTimes() const { return m_playGameTimes; }
    void setPlayGameTimes(int times) { m_playGameTimes = times; }

    // Adopts the running version; answers whether it differed from the stored one.
    bool updateVersion();

    static int clampShowRatePlayTimes(int times);

private:
    engine::CCString* m_localAppVersion;
    bool m_didRate = false;
    int m_showRatePlayTimes = kDefaultShowRatePlayTimes;
    int m_playGameTimes = 0;
};

// The player's switches.
class AppSetting : public razorbill::RZCoding {
public:
    void encodeWithCoder(razorbill::RZCoder* coder) override;
    void initWithCoder(razorbill::RZCoder* coder) override;

    bool getIsBackgroundSoundOn() const { return m_backgroundSoundOn; }
    void setIsBackgroundSoundOn(bool on) { m_backgroundSoundOn = on; }
    bool getIsEffectSoundOn() const { return m_effectSoundOn; }
    void setIsEffectSoundOn(bool on) { m_effectSoundOn = on; }
    bool getIsLocalNotificationOn() const { return m_localNotificationOn; }
    void setIsLocalNotificationOn(bool on) { m_localNotificationOn = on; }

private:
    bool m_backgroundSoundOn = true;
    bool m_effectSoundOn = true;
    bool m_localNotificationOn = true;
};
