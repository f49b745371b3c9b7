/*
 * Holds the audio session as state in one shared object, with a mutex around each access so that
 * threads can read and change it. Outside events are fed in through setters and through
 * beginInterruption() and endInterruption(). These two notify the delegate first and then the
 * registered players, with the mutex released so that the callbacks can use the session.
 */
#include "audio/CDAudioSession.h"

#include <algorithm>

namespace audio {

CDAudioSession* CDAudioSession::sharedSession() {
    // Never deleted, so it remains usable by objects destroyed during process exit.
    static CDAudioSession* session = new CDAudioSession();
    return session;
}

bool CDAudioSession::setCategory(const char* category) {
    if (!category || !*category) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = category;
    return true;
}

std::string CDAudioSession::category() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

// Only activation can fail or be counted. After failActivations(2), two activations return false
// and the third succeeds, leaving activationAttempts_ three higher.
bool CDAudioSession::setActive(bool active) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active) {
        ++activationAttempts_;
        if (failActivations_ > 0) {
            --failActivations_;
            return false;
        }
    }
    active_ = active;
    return true;
}

bool CDAudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

int CDAudioSession::activationAttempts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activationAttempts_;
}

bool CDAudioSession::isOtherAudioPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return otherAudioPlaying_;
}

std::string CDAudioSession::currentRoute() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return route_;
}

void CDAudioSession::setDelegate(CDAudioSessionDelegate* delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = delegate;
}

CDAudioSessionDelegate* CDAudioSession::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void CDAudioSession::addInterruptible(CDAudioSessionInterruptible* player) {
    std::lock_guard<std::mutex> lock(mutex_);
    interruptibles_.push_back(player);
}

void CDAudioSession::removeInterruptible(CDAudioSessionInterruptible* player) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removes every entry for this player, even if it was added twice.
    interruptibles_.erase(std::remove(interruptibles_.begin(), interruptibles_.end(), player),
                          interruptibles_.end());
}

void CDAudioSession::setOtherAudioPlaying(bool playing) {
    std::lock_guard<std::mutex> lock(mutex_);
    otherAudioPlaying_ = playing;
}

void CDAudioSession::setCurrentRoute(const char* route) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A null route becomes empty, which CDAudioManager::isDeviceMuted() reads as muted.
    route_ = route ? route : "";
}

void CDAudioSession::failActivations(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    failActivations_ = std::max(0, count);
}

void CDAudioSession::beginInterruption() {
    CDAudioSessionDelegate* delegate = this->delegate();
    if (delegate) delegate->beginInterruption();
    std::vector<CDAudioSessionInterruptible*> players;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy, so a player can add or remove itself from its callback without upsetting the
        // loop.
        players = interruptibles_;
    }
    for (CDAudioSessionInterruptible* p : players) p->sessionInterruptionBegan();
}

void CDAudioSession::endInterruption() {
    CDAudioSessionDelegate* delegate = this->delegate();
    // The delegate goes first, so the manager can reactivate the session and restore its context
    // before players continue.
    if (delegate) delegate->endInterruption();
    std::vector<CDAudioSessionInterruptible*> players;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        players = interruptibles_;
    }
    for (CDAudioSessionInterruptible* p : players) p->sessionInterruptionEnded();
}

// The delegate and the registered players stay in place.
void CDAudioSession::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = kCDAudioSessionCategorySoloAmbient;
    route_ = "Speaker";
    active_ = false;
    otherAudioPlaying_ = false;
    failActivations_ = 0;
    activationAttempts_ = 0;
}

}  // namespace audio
