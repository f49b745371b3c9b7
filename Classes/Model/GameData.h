#pragma once

#include "RZKit/RZCoder/RZCoding.h"

// The player's record. Only the best time is kept across runs; times are in hundredths of a
// second.
class GameUser : public razorbill::RZCoding {
public:
    void encodeWithCoder(razorbill::RZCoder* coder) override;
    void initWithCoder(razorbill::RZCoder* coder) override;

    virtual int getTopTime() const { return m_topTime; }
    virtual void setTopTime(int time) { m_topTime = time; }
    // The last play-through's time.
    virtual int getTime() const { return m_time; }
    virtual void setTime(int time) { m_time = time; }
    // Screen entries counted for the pacing of full-screen advertisements.
    virtual int getShowInterstitialAdIndex() const { return m_showInterstitialAdIndex; }
    virtual void setShowInterstitialAdIndex(int index) { m_showInterstitialAdIndex = index; }

private:
    int m_topTime = 0;
    int m_time = 0;
    int m_showInterstitialAdIndex = 0;
};
