/*
 * Imitates offer-wall networks, one service object per network name, created when first asked for
 * and kept in a shared map. Each request is journaled, looks up its answer at the time of the call
 * and posts the result to the main queue, unless the answer is "silent", when the callback never
 * runs. Showing an ad and closing it are paired: one thing is shown at a time, and its callback is
 * held until close. The script verbs change the answers or act on the installed object as the
 * player or the network would.
 */
#include "platform/StandInOfferWall.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"

namespace razorbill {

namespace {

// The map owns the services. Being a local static, it is built on first use, whatever the
// initialization order of other globals.
std::map<std::string, std::unique_ptr<OfferWallService>>& services() {
    static std::map<std::string, std::unique_ptr<OfferWallService>> installed;
    return installed;
}

const char* const kNetworks[] = {"waps", "limei", "tapjoy", "youmi"};

}  // namespace

OfferWallService* OfferWallService::shared(const std::string& network) {
    auto& installed = services();
    auto it = installed.find(network);
    if (it == installed.end()) {
        it = installed.emplace(network, std::make_unique<StandInOfferWall>(network)).first;
    }
    return it->second.get();
}

// Replaces and destroys the service held under this name, so pointers fetched earlier must not be
// used afterwards.
void OfferWallService::install(const std::string& network, std::unique_ptr<OfferWallService> service) {
    services()[network] = std::move(service);
}

void OfferWallService::reset() { services().clear(); }

StandInOfferWall::StandInOfferWall(std::string network) : network_(std::move(network)) {}

std::string StandInOfferWall::answer(const std::string& name, const std::string& fallback) const {
    return Configuration::shared().answer(network_, name, fallback);
}

// The two unnamed arguments, the identifier and the secret, are ignored and so never reach the
// journal.
void StandInOfferWall::connect(const std::string&, const std::string&, std::function<void(bool ok)> done) {
    Journal::write(network_, "connect");
    const std::string outcome = answer("Connect", "ok");
    if (outcome == "silent") return;
    const bool ok = outcome == "ok";
    // The posted call captures a copy of the name instead of this object, so it can still run
    // after reset or install has destroyed the service.
    const std::string network = network_;
    MainQueue::post([network, ok, done] {
        Journal::write(network, ok ? "connected" : "connect-failed");
        if (done) done(ok);
    });
}

// The answer sets two flags: "fail" gives neither ok nor present, "missing" gives ok without
// present, and other text such as "250" gives both, with the text passed on unparsed. The journal
// entry shows an empty balance unless one is present.
void StandInOfferWall::queryBalance(std::function<void(const OfferWallBalance&)> done) {
    Journal::write(network_, "query-balance");
    const std::string value = answer("Balance", "0");
    if (value == "silent") return;
    OfferWallBalance balance;
    balance.ok = value != "fail";
    balance.present = balance.ok && value != "missing";
    if (balance.present) balance.value = value;
    const std::string network = network_;
    MainQueue::post([network, balance, done] {
        Journal::write(network, balance.ok ? "balance" : "balance-failed", {{"balance", balance.value}});
        if (done) done(balance);
    });
}

void StandInOfferWall::spend(int amount, std::function<void(bool ok, int amount)> done) {
    Journal::write(network_, "spend", {{"amount", std::to_string(amount)}});
    const std::string outcome = answer("Spend", "ok");
    if (outcome == "silent") return;
    // Only the exact word "ok" succeeds; other words apart from "silent" count as a failure. The
    // amount goes back to the callback either way.
    const bool ok = outcome == "ok";
    const std::string network = network_;
    MainQueue::post([network, ok, amount, done] {
        Journal::write(network, ok ? "spent" : "spend-failed", {{"amount", std::to_string(amount)}});
        if (done) done(ok, amount);
    });
}

void StandInOfferWall::loadAd(const std::string& kind, std::function<void(bool ok)> done) {
    Journal::write(network_, "load-ad", {{"kind", kind}});
    const std::string outcome = answer("Ad." + kind, "ok");
    if (outcome == "silent") return;
    const bool ok = outcome == "ok";
    // Readiness changes at once, before the callback is posted, so isAdReady may already be true
    // when done runs. A "silent" answer returns earlier and leaves the kind's previous state
    // alone.
    ready_[kind] = ok;
    const std::string network = network_;
    MainQueue::post([network, kind, ok, done] {
        Journal::write(network, ok ? "ad-loaded" : "ad-failed", {{"kind", kind}});
        if (done) done(ok);
    });
}

// Uses find rather than operator[], so asking about a kind that was never loaded adds no entry.
bool StandInOfferWall::isAdReady(const std::string& kind) {
    auto it = ready_.find(kind);
    return it != ready_.end() && it->second;
}

bool StandInOfferWall::showAd(const std::string& kind, std::function<void()> closed) {
    // The wall is always there; ads only once loaded.
    if (showing_ || (kind != "wall" && !isAdReady(kind))) {
        Journal::write(network_, "show-refused", {{"kind", kind}});
        return false;
    }
    // One load pays for one showing: the kind must be loaded again before the next. The wall needs
    // no load, so its entry is left alone.
    if (kind != "wall") ready_[kind] = false;
    showing_ = true;
    closed_ = std::move(closed);
    Journal::write(network_, "show", {{"kind", kind}});
    return true;
}

bool StandInOfferWall::close() {
    if (!showing_) return false;
    showing_ = false;
    // The callback is taken out of the member and showing_ is already false before the post, so a
    // callback that calls showAd again finds a free slot and its new callback is not overwritten.
    std::function<void()> closed = std::move(closed_);
    closed_ = nullptr;
    const std::string network = network_;
    MainQueue::post([network, closed] {
        Journal::write(network, "closed");
        if (closed) closed();
    });
    return true;
}

// The offer depends on n apart from the icon address, which comes from the "youmi" settings
// whichever network asks. Offer 3 is worth 30 points and offer 5 is worth 0, which marks it as
// done. The {0} and {2} stay in the texts as placeholders.
OfferWallOffer StandInOfferWall::offerNumber(int n) {
    OfferWallOffer offer;
    offer.name = "Offer " + std::to_string(n);
    offer.adText = "Advertising text " + std::to_string(n);
    offer.taskBrief = "Install and earn {0}";
    offer.taskSteps = "Open the game, then come back to {2} for your {0}";
    // Every fifth offer is already done.
    offer.points = (n % 5 == 0) ? 0 : 10 * n;
    offer.iconUrl = Configuration::shared().answer("youmi", "OfferIconUrl", "");
    return offer;
}

void StandInOfferWall::requestOffers(
    int page, int count, std::function<void(bool ok, const std::vector<OfferWallOffer>& offers)> done) {
    Journal::write(network_, "request-offers",
                   {{"page", std::to_string(page)}, {"count", std::to_string(count)}});
    const std::string outcome = answer("OffersAnswer", "ok");
    if (outcome == "silent") return;
    const bool ok = outcome == "ok";
    std::vector<OfferWallOffer> offers;
    // Pages count from 1. A page below 1 or a count of 0 or less still answers ok, with an empty
    // list.
    if (ok && page >= 1 && count > 0) {
        const long long total = std::atoll(answer("Offers", "0").c_str());
        // With page 2 and count 10 the first offer is 11; if the network has 15 offers, the loop
        // stops after 15 and returns five. The arithmetic is done in long long so that a large
        // page times count does not overflow int.
        const long long first = static_cast<long long>(page - 1) * count + 1;
        for (long long n = first; n < first + count && n <= total; ++n)
            offers.push_back(offerNumber(static_cast<int>(n)));
    }
    const std::string network = network_;
    MainQueue::post([network, ok, offers, done] {
        Journal::write(network, ok ? "offers" : "offers-failed", {{"count", std::to_string(offers.size())}});
        if (done) done(ok, offers);
    });
}

void StandInOfferWall::installOffer(const OfferWallOffer& offer) {
    Journal::write(network_, "install-offer", {{"offer", offer.name}});
}

void StandInOfferWall::setPointsListener(
    std::function<void(const std::vector<OfferWallPointRecord>&)> listener) {
    pointsListener_ = std::move(listener);
}

// Calls the listener directly, within the caller's own call, unlike the answers above that go
// through the main queue. Without a listener the report is only journaled.
void StandInOfferWall::reportPoints(const std::vector<OfferWallPointRecord>& records) {
    Journal::write(network_, "points-reported", {{"records", std::to_string(records.size())}});
    if (pointsListener_) pointsListener_(records);
}

ScriptVerbTable StandInOfferWall::scriptVerbs() {
    ScriptVerbTable table;
    for (const char* name : kNetworks) {
        // The verbs' functions run after this loop has ended, so each captures its own copy of the
        // name.
        const std::string network = name;
        // Only the answers the settings declare for the network, with values that fit them.
        table.push_back(
            {network + " set",
             {2, 2,
              [network](const ScriptArgs& args) {
                  return Configuration::checkAnswer(network, args[0], args[1]);
              },
              [network](const ScriptArgs& args) {
                  Configuration::shared().setAnswer(network, args[0], args[1]);
                  Journal::write(network, "answer-set", {{"answer", args[0]}, {"value", args[1]}});
              }}});
        table.push_back({network + " close", {0, 0, nullptr, [network](const ScriptArgs&) {
                                                  // The cast gives null when another kind of service
                                                  // has been installed for the network; the verb then
                                                  // does nothing.
                                                  auto* standIn = dynamic_cast<StandInOfferWall*>(
                                                      OfferWallService::shared(network));
                                                  if (standIn) standIn->close();
                                              }}});
    }
    table.push_back({"youmi points",
                     {1, -1,
                      [](const ScriptArgs& args) -> std::string {
                          char* end = nullptr;
                          std::strtod(args[0].c_str(), &end);
                          // strtod must have consumed the whole word: "12.5" passes and "12abc"
                          // does not. The empty word needs its own test, because there the end
                          // pointer also stands at the terminator.
                          return (end && *end == '\0' && !args[0].empty()) ? std::string()
                                                                           : "expected AMOUNT [NAME]";
                      },
                      [](const ScriptArgs& args) {
                          OfferWallPointRecord record;
                          record.amount = static_cast<float>(std::strtod(args[0].c_str(), nullptr));
                          // The remaining words form the name, so "5 Gold Pack" reports 5 points
                          // for "Gold Pack".
                          for (size_t i = 1; i < args.size(); ++i)
                              record.productName += (i > 1 ? " " : "") + args[i];
                          auto* standIn = dynamic_cast<StandInOfferWall*>(OfferWallService::shared("youmi"));
                          if (standIn) standIn->reportPoints({record});
                      }}});
    return table;
}

}  // namespace razorbill
