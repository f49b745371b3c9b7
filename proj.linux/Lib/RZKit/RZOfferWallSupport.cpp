/*
 * Gives the offer-wall adapters request deadlines, a journaled waiting screen, alerts and balance
 * parsing. RZInFlight::begin registers a deadline with the one RZRequestTimer, which the engine's
 * scheduler drives each frame; the answer calls end() with its token, or the deadline fires first.
 * Whichever comes second finds the token or flag changed and does nothing.
 */
#include "Lib/RZKit/RZOfferWallSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "RZKit/RZSupport/RZLanguageHelper.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "platform/AlertService.h"
#include "platform/Journal.h"
#include "platform/OfferWallService.h"

namespace razorbill {

RZRequestTimer* RZRequestTimer::shared() {
    // Never deleted, because the scheduler goes on calling it once it is registered.
    static RZRequestTimer* timer = new RZRequestTimer();
    return timer;
}

RZRequestTimer::RZRequestTimer() = default;

int RZRequestTimer::start(float seconds, std::function<void()> expired) {
    const int id = nextId_++;
    deadlines_[id] = Deadline{seconds, std::move(expired)};
    if (!scheduled_) {
        // Registered with the first deadline and kept from then on; with no deadlines an update
        // does nothing.
        engine::CCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
        scheduled_ = true;
    }
    return id;
}

void RZRequestTimer::cancel(int id) { deadlines_.erase(id); }

void RZRequestTimer::update(float dt) {
    // Expired callbacks are collected first and run after the loop, since they may start or cancel
    // deadlines and so change the map being walked.
    std::vector<std::function<void()>> due;
    for (auto it = deadlines_.begin(); it != deadlines_.end();) {
        it->second.left -= dt;
        if (it->second.left <= 0) {
            due.push_back(std::move(it->second.expired));
            it = deadlines_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& expired : due) {
        if (expired) expired();
    }
}

RZInFlight::~RZInFlight() { abandon(); }

int RZInFlight::begin(std::function<void()> onTimeout, float seconds) {
    // Abandoning an earlier request also moves the token on. From a fresh object the first begin
    // returns 2 and the next one 4, so an answer holding 2 is refused.
    abandon();
    running_ = true;
    const int token = ++token_;
    timer_ = RZRequestTimer::shared()->start(seconds, [this, token, onTimeout] {
        if (!running_ || token != token_) return;
        timer_ = 0;
        running_ = false;
        if (onTimeout) onTimeout();
    });
    return token;
}

bool RZInFlight::end(int token) {
    if (!running_ || token != token_) return false;
    running_ = false;
    // Timer ids start at 1, so 0 means that no deadline is set.
    if (timer_) RZRequestTimer::shared()->cancel(timer_);
    timer_ = 0;
    return true;
}

void RZInFlight::abandon() {
    if (timer_) RZRequestTimer::shared()->cancel(timer_);
    timer_ = 0;
    running_ = false;
    // Makes the token of the abandoned request stale even before a new one begins.
    ++token_;
}

void RZWaitingScreen::show(const std::string& owner, const std::string& text) {
    if (showing_) dismiss();
    showing_ = true;
    owner_ = owner;
    text_ = text;
    Journal::write("overlay", "show", {{"owner", owner}, {"text", text}});
}

void RZWaitingScreen::dismiss() {
    if (!showing_) return;
    showing_ = false;
    Journal::write("overlay", "hide", {{"owner", owner_}});
}

bool RZOfferWallIsChinese() { return RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese; }

std::string RZOfferWallWaitText() { return RZOfferWallIsChinese() ? "正在连接..." : "Connecting..."; }

void RZOfferWallAlert(const std::string& title, const std::string& message) {
    AlertRequest request;
    request.title = title;
    request.message = message;
    request.cancelButton = RZOfferWallIsChinese() ? "确定" : "OK";
    AlertService::shared()->show(request, nullptr);
}

bool RZOfferWallAmount(const OfferWallBalance& balance, int* amount) {
    if (!balance.present || balance.value.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno, which must be cleared beforehand.
    errno = 0;
    const long parsed = std::strtol(balance.value.c_str(), &end, 10);
    // "50" and "-5" pass; "12a" stops at the letter and is refused. The int limits matter where
    // long is wider than int.
    if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    *amount = static_cast<int>(parsed);
    return true;
}

}  // namespace razorbill
