/*
 * Plays an ad network on the frame clock without fetching anything. A load request reads its
 * outcome from Configuration, then queues an answer; a later AdNetwork::advance runs it, which
 * sets the flags of the view or interstitial and calls its delegate. One function-local state
 * holds the queue, the tracked banners and the interstitial on screen. The script verbs change
 * only the settings, apart from the one that closes the interstitial. No locks are taken, so
 * everything has to run on one thread.
 */
#include "platform/AdNetwork.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/ViewModel.h"

namespace razorbill {

namespace {

// remaining counts down in seconds; advance runs the answer once it reaches 0 or less.
struct PendingLoad {
    float remaining;
    std::function<void()> answer;
};

// Nothing here owns an ad: a banner that dies is skipped, and dropped at the next advance, while
// showing is a plain pointer that close() clears, so its owner must keep the interstitial until
// then.
struct NetworkState {
    std::vector<PendingLoad> pending;
    std::vector<std::weak_ptr<AdBannerView>> banners;
    AdInterstitial* showing = nullptr;
};

NetworkState& state() {
    static NetworkState network;
    return network;
}

// The script's "ads banner-failed [REASON]" and "ads banner-ok" (and the interstitial's): the
// failure the next request of that kind answers with, or none.
ScriptServiceVerb failureVerb(const char* answer) {
    return {0, -1, nullptr, [answer](const ScriptArgs& args) {
                const std::string reason = joinedArgs(args);
                // An empty stored reason means success to loadRequest, so a verb given without
                // words needs this default text to count as a failure.
                Configuration::shared().setAnswer("ads", answer, reason.empty() ? "No ad to show." : reason);
            }};
}
ScriptServiceVerb successVerb(const char* answer) {
    return {0, 0, nullptr,
            [answer](const ScriptArgs&) { Configuration::shared().setAnswer("ads", answer, ""); }};
}

// Maps progress 0 to 1 onto 0 to 1. Halfway, at t = 0.5, EaseIn gives about 0.29, EaseOut about
// 0.71 and Linear 0.5.
float eased(AdCurve curve, float t) {
    constexpr float kHalfPi = 1.57079632679f;
    switch (curve) {
        case AdCurve::EaseIn:
            return 1.0f - std::cos(t * kHalfPi);
        case AdCurve::EaseOut:
            return std::sin(t * kHalfPi);
        default:
            return t;
    }
}

}  // namespace

AdBannerView::AdBannerView(const engine::CCRect& frame) : frame_(frame) {}

void AdBannerView::setFrame(const engine::CCRect& frame) {
    frame_ = frame;
    // Ends a running slide, or the next advance would overwrite the new origin.
    animating_ = false;
}

void AdBannerView::loadRequest(const std::vector<std::string>& testDevices) {
    ++requests_;
    testDevices_ = testDevices;
    Journal::write("ads", "banner-request", {{"test-devices", std::to_string(testDevices.size())}});
    // The answer is the one set when the request goes out.
    const std::string failure = Configuration::shared().answer("ads", "BannerError");
    // shared_from_this needs a view already held by a shared_ptr. The queue keeps only a weak
    // pointer, so a view released while loading gets no answer.
    std::weak_ptr<AdBannerView> weak = shared_from_this();
    AdNetwork::schedule([weak, failure] {
        std::shared_ptr<AdBannerView> view = weak.lock();
        if (!view) return;
        if (failure.empty()) {
            // Set before the delegate is called, so hasAd() is already true there. A failure
            // leaves the flag as it was.
            view->hasAd_ = true;
            Journal::write("ads", "banner-received");
            if (view->delegate_) view->delegate_->adViewDidReceiveAd(view.get());
        } else {
            Journal::write("ads", "banner-failed", {{"reason", failure}});
            if (view->delegate_) view->delegate_->adViewDidFailToReceiveAd(view.get(), failure);
        }
    });
}

void AdBannerView::animateOrigin(const engine::CCPoint& target, float seconds, AdCurve curve) {
    if (seconds <= 0.0f) {
        frame_.origin = target;
        animating_ = false;
        return;
    }
    // Starting from the present origin lets a slide replaced midway go on without a jump.
    from_ = frame_.origin;
    to_ = target;
    duration_ = seconds;
    elapsed_ = 0;
    curve_ = curve;
    animating_ = true;
}

void AdBannerView::advance(float dt) {
    if (!animating_) return;
    elapsed_ += dt;
    // Capped at 1 when a frame overshoots the duration. From x 0 to 100 in 0.5 s, 0.25 s elapsed
    // gives t = 0.5: x is 50 with Linear and about 71 with EaseOut.
    const float t = elapsed_ >= duration_ ? 1.0f : elapsed_ / duration_;
    const float k = eased(curve_, t);
    frame_.origin.x = from_.x + (to_.x - from_.x) * k;
    frame_.origin.y = from_.y + (to_.y - from_.y) * k;
    if (t >= 1.0f) {
        // Lands exactly on the target, whatever rounding the curve left.
        frame_.origin = to_;
        animating_ = false;
    }
}

void AdInterstitial::loadRequest() {
    // One load at a time, and none after a success, since ready_ is never cleared. A failure
    // leaves all three flags false, so the load can be tried again.
    if (loading_ || ready_ || used_) return;
    loading_ = true;
    Journal::write("ads", "interstitial-request");
    const std::string failure = Configuration::shared().answer("ads", "InterstitialError");
    std::weak_ptr<AdInterstitial> weak = shared_from_this();
    AdNetwork::schedule([weak, failure] {
        std::shared_ptr<AdInterstitial> ad = weak.lock();
        if (!ad) return;
        // Cleared before the delegate hears of it, so a delegate may ask for a new load from
        // inside its failure call.
        ad->loading_ = false;
        if (failure.empty()) {
            ad->ready_ = true;
            Journal::write("ads", "interstitial-received");
            if (ad->delegate_) ad->delegate_->interstitialDidReceiveAd(ad.get());
        } else {
            Journal::write("ads", "interstitial-failed", {{"reason", failure}});
            if (ad->delegate_) ad->delegate_->interstitialDidFailToReceiveAd(ad.get(), failure);
        }
    });
}

void AdInterstitial::presentFromRootViewController(ViewController* root) {
    if (!ready_ || used_ || !root) return;
    // When the controller refuses, no flag has changed yet and the ad can still be presented
    // later.
    if (!root->presentViewController(std::make_shared<ViewController>("interstitial"), false)) return;
    used_ = true;
    showing_ = true;
    presenter_ = root;
    AdNetwork::setShowingInterstitial(this);
    Journal::write("ads", "interstitial-shown");
}

bool AdInterstitial::close() {
    if (!showing_) return false;
    // Cleared first, so a nested close() from the dismissal or the delegate returns false instead
    // of closing twice.
    showing_ = false;
    if (presenter_) presenter_->dismissViewController(false);
    presenter_ = nullptr;
    if (state().showing == this) AdNetwork::setShowingInterstitial(nullptr);
    Journal::write("ads", "interstitial-closed");
    // The delegate may drop this interstitial: nothing of it is touched after the call.
    if (delegate_) delegate_->interstitialDidDismissScreen(this);
    return true;
}

void AdNetwork::advance(float dt) {
    NetworkState& network = state();
    // Slides move first, so one that an answer of this frame starts begins with the next.
    for (auto it = network.banners.begin(); it != network.banners.end();) {
        if (std::shared_ptr<AdBannerView> banner = it->lock()) {
            banner->advance(dt);
            ++it;
        } else {
            it = network.banners.erase(it);
        }
    }
    // Answers run after the list is updated; they may schedule new loads.
    std::vector<std::function<void()>> due;
    for (auto it = network.pending.begin(); it != network.pending.end();) {
        // With a delay of 1 and frames of 0.25 s, remaining goes 0.75, 0.5, 0.25, 0, and the
        // answer runs on the fourth frame.
        it->remaining -= dt;
        if (it->remaining <= 0.0f) {
            due.push_back(std::move(it->answer));
            it = network.pending.erase(it);
        } else {
            ++it;
        }
    }
    // In the order of the queue. A load scheduled by an answer goes into pending, not into due, so
    // it waits for a later advance.
    for (auto& answer : due) answer();
}

float AdNetwork::loadDelay() {
    const std::string text = Configuration::shared().answer("ads", "LoadDelay", "1");
    char* end = nullptr;
    const float seconds = std::strtof(text.c_str(), &end);
    // Text that is empty, has trailing characters such as "2s", or is negative or not finite falls
    // back to 1 second; "0" is accepted.
    if (end == text.c_str() || *end || !std::isfinite(seconds) || seconds < 0.0f) return 1.0f;
    return seconds;
}

void AdNetwork::schedule(std::function<void()> answer) {
    // Never inside the call: a delay of 0 answers on the next frame.
    state().pending.push_back({loadDelay(), std::move(answer)});
}

void AdNetwork::track(const std::shared_ptr<AdBannerView>& banner) { state().banners.push_back(banner); }

AdInterstitial* AdNetwork::showingInterstitial() { return state().showing; }

bool AdNetwork::closeInterstitial() {
    AdInterstitial* ad = state().showing;
    return ad && ad->close();
}

void AdNetwork::setShowingInterstitial(AdInterstitial* ad) { state().showing = ad; }

AdNetwork::Overlay AdNetwork::overlay() {
    Overlay result;
    result.interstitial = state().showing != nullptr;
    for (const auto& weak : state().banners) {
        std::shared_ptr<AdBannerView> banner = weak.lock();
        // Being in the hierarchy is enough: a banner is listed even before its first ad has
        // arrived.
        if (banner && banner->hasSuperview()) result.banners.push_back(banner->frame());
    }
    return result;
}

ScriptVerbTable AdNetwork::scriptVerbs() {
    return {
        {"ads banner-failed", failureVerb("BannerError")},
        {"ads banner-ok", successVerb("BannerError")},
        {"ads interstitial-failed", failureVerb("InterstitialError")},
        {"ads interstitial-ok", successVerb("InterstitialError")},
        {"ads interstitial-close",
         {0, 0, nullptr,
          [](const ScriptArgs&) {
              if (!closeInterstitial()) Journal::write("ads", "interstitial-close-ignored");
          }}},
        {"ads delay",
         {1, 1,
          [](const ScriptArgs& args) -> std::string {
              char* end = nullptr;
              const float seconds = std::strtof(args[0].c_str(), &end);
              // The same test as in loadDelay, so a bad number is reported to the script instead
              // of silently becoming 1 second.
              return end != args[0].c_str() && !*end && std::isfinite(seconds) && seconds >= 0.0f
                         ? std::string()
                         : "expected a number of seconds";
          },
          [](const ScriptArgs& args) { Configuration::shared().setAnswer("ads", "LoadDelay", args[0]); }}},
    };
}

// Queued answers are dropped without running, and a shown interstitial is forgotten without its
// delegate being told. Settings in Configuration stay.
void AdNetwork::reset() {
    state().pending.clear();
    state().banners.clear();
    state().showing = nullptr;
}

}  // namespace razorbill
