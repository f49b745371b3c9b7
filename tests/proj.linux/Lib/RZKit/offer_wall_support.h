/*
 * Lets a test decide when and how offer-wall requests end, and see what the helpers did in
 * between. Callbacks are queued by kind and answered oldest first, so a request can be answered
 * late, after requests of another kind, or not at all. The results are read from the call log, the
 * alert list and the recorded notifications. Moving the scheduler forward by hand makes the
 * deadlines of unanswered requests expire without real waiting.
 */
#pragma once
// Pieces of the offer-wall tests: a network whose answers the test gives by hand, alerts
// and points recorded as they come, and the frame clock of the adapters' deadlines.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZTypes/RZNumber.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/support/CCNotificationCenter.h"
#include "platform/AlertService.h"
#include "platform/OfferWallService.h"

namespace offerwall_test {

// A network that keeps every request until the test answers it.
class ManualNetwork : public razorbill::OfferWallService {
public:
    // One log for all kinds, in the order of the calls; the queues below keep the order only
    // within their own kind.
    std::vector<std::string> calls;
    std::deque<std::function<void(bool)>> connects;
    std::deque<std::function<void(const razorbill::OfferWallBalance&)>> queries;
    // The amount is kept beside its callback, so that an answer reports the amount of that very
    // spend.
    std::deque<std::pair<int, std::function<void(bool, int)>>> spends;
    std::deque<std::function<void(bool)>> loads;
    // Closing callbacks of the ads on show. They have no answer method; a test runs them directly
    // to close an ad.
    std::deque<std::function<void()>> shown;
    bool ready = false;
    bool showable = true;

    void connect(const std::string&, const std::string&, std::function<void(bool)> done) override {
        calls.push_back("connect");
        connects.push_back(done);
    }
    void queryBalance(std::function<void(const razorbill::OfferWallBalance&)> done) override {
        calls.push_back("query");
        queries.push_back(done);
    }
    void spend(int amount, std::function<void(bool, int)> done) override {
        calls.push_back("spend " + std::to_string(amount));
        spends.emplace_back(amount, done);
    }
    void loadAd(const std::string& kind, std::function<void(bool)> done) override {
        calls.push_back("load " + kind);
        loads.push_back(done);
    }
    bool isAdReady(const std::string&) override { return ready; }
    bool showAd(const std::string& kind, std::function<void()> closed) override {
        calls.push_back("show " + kind);
        // A refused show is still logged, but its callback is not kept, so there is nothing to
        // close later.
        if (!showable) return false;
        shown.push_back(closed);
        return true;
    }
    // Offers, installs and the points listener do nothing here, and their callbacks are never run.
    void requestOffers(int, int,
                       std::function<void(bool, const std::vector<razorbill::OfferWallOffer>&)>) override {}
    void installOffer(const razorbill::OfferWallOffer&) override {}
    void setPointsListener(
        std::function<void(const std::vector<razorbill::OfferWallPointRecord>&)>) override {}

    // Answers the oldest request of the kind.
    void answerConnect(bool ok) {
        ASSERT_FALSE(connects.empty());
        auto done = connects.front();
        // The callback leaves the queue before it runs, because it may send another request of the
        // same kind, which must then be the next one to answer.
        connects.pop_front();
        done(ok);
    }
    // The value is text, so a test can also send something that is not a number. The two flags
    // stand for a balance that is absent and a query that failed.
    void answerBalance(const std::string& value, bool present = true, bool ok = true) {
        ASSERT_FALSE(queries.empty());
        razorbill::OfferWallBalance balance;
        balance.ok = ok;
        balance.present = present;
        balance.value = value;
        auto done = queries.front();
        queries.pop_front();
        done(balance);
    }
    void answerSpend(bool ok) {
        ASSERT_FALSE(spends.empty());
        auto spend = spends.front();
        spends.pop_front();
        // With spends of 10 and 20 waiting, the first answer reports 10 and the second 20,
        // whatever the helper remembers by then.
        spend.second(ok, spend.first);
    }
    void answerLoad(bool ok) {
        ASSERT_FALSE(loads.empty());
        auto done = loads.front();
        loads.pop_front();
        done(ok);
    }
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        // The swap empties the log, so each call returns only what happened since the one before.
        out.swap(calls);
        return out;
    }
};

// Alerts shown, as "title|message|button".
class RecordingAlerts : public razorbill::AlertService {
public:
    // The alert service owns the installed object, so the list is static and can be read without a
    // pointer to it. It outlives the object and has to be cleared before each test.
    static std::vector<std::string>& shownAlerts() {
        static std::vector<std::string> alerts;
        return alerts;
    }
    // The callback is dropped, so no button is ever reported as pressed.
    void show(const razorbill::AlertRequest& request, std::function<void(int)>) override {
        shownAlerts().push_back(request.title + "|" + request.message + "|" + request.cancelButton);
    }
    bool press(int, int) override { return false; }
    bool isOpen(int) const override { return false; }
};

// Amounts of every points notification.
class PointsRecorder : public engine::CCObject {
public:
    PointsRecorder() {
        engine::CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(PointsRecorder::onPoints),
            razorbill::kNotificationDidReceivePointsFromWall, nullptr);
        engine::CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(PointsRecorder::onUnits),
            razorbill::kNotificationDidReceivePointUnitsFromWall, nullptr);
    }
    // Both registrations must go before the object does, or the next notification would call a
    // recorder that no longer exists.
    ~PointsRecorder() override {
        engine::CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
    }
    void onPoints(engine::CCObject* object) {
        auto* number = dynamic_cast<razorbill::RZNumber*>(object);
        // A payload that is not a number is recorded as -999 instead of being skipped, so the list
        // still has one entry for each notification and a comparison shows the mismatch.
        amounts.push_back(number ? number->intValue() : -999);
    }
    void onUnits(engine::CCObject* object) { unitBatches.push_back(object); }
    std::vector<int> amounts;
    // No reference is taken on these objects, so use the list to count batches and do not follow
    // the pointers after the notification.
    std::vector<engine::CCObject*> unitBatches;
};

// Frame time for the adapters' deadlines.
inline void advance(float seconds) {
    engine::CCScheduler* scheduler = engine::CCDirector::sharedDirector()->getScheduler();
    // Steps of at most one second, as 1, 1 and 0.5 for 2.5 seconds, so timers see several ticks
    // and not one large jump. Zero or less does nothing.
    for (float left = seconds; left > 0; left -= 1.0f) scheduler->update(left < 1.0f ? left : 1.0f);
}

}  // namespace offerwall_test
