#pragma once
// The offer-wall networks on Linux: answers come from the settings
// (Services.<network>.<Answer>) and the control script, always later on the main thread.
// Journaled under the network's name; credentials are never journaled.
//
// Answers (default first):
//   Connect        ok | fail | silent (never answers)
//   Balance        0 | any text (the balance as sent) | missing (no balance in the
//                  answer) | fail | silent
//   Spend          ok | fail | silent
//   Ad.<kind>      ok | fail | silent          kinds: interstitial, wall, fullscreen
//   Offers         0 | the number of offers the network has (YouMi's list)
//   OffersAnswer   ok | fail | silent
// Script verbs:
//   service <network> set ANSWER VALUE    changes an answer
//   service <network> close               the player closes what the network shows
//   service youmi points AMOUNT [NAME]    the network reports points it gave

#include <functional>
#include <map>
#include <string>

#include "platform/ControlScript.h"
#include "platform/OfferWallService.h"

namespace razorbill {

class StandInOfferWall : public OfferWallService {
public:
    explicit StandInOfferWall(std::string network);

    void connect(const std::string& appId, const std::string& secret,
                 std::function<void(bool ok)> done) override;
    void queryBalance(std::function<void(const OfferWallBalance&)> done) override;
    void spend(int amount, std::function<void(bool ok, int amount)> done) override;
    void loadAd(const std::string& kind, std::function<void(bool ok)> done) override;
    bool isAdReady(const std::string& kind) override;
    bool showAd(const std::string& kind, std::function<void()> closed) override;
    void requestOffers(int page, int count,
                       std::function<void(bool ok, const std::vector<OfferWallOffer>& offers)> done) override;
    void installOffer(const OfferWallOffer& offer) override;
    void setPointsListener(std::function<void(const std::vector<OfferWallPointRecord>&)> listener) override;

    // The player closes what is shown; false when nothing is.
    bool close();
    // The network reports points.
    void reportPoints(const std::vector<OfferWallPointRecord>& records);

    // The offer number n (from 1) of the stand-in's list.
    static OfferWallOffer offerNumber(int n);

    // The script verbs of the four networks.
    static ScriptVerbTable scriptVerbs();

private:
    std::string answer(const std::string& name, const std::string& fallback) const;

    std::string network_;
    std::map<std::string, bool> ready_;
    std::function<void()> closed_;
    bool showing_ = false;
    std::function<void(const std::vector<OfferWallPointRecord>&)> pointsListener_;
};

}  // namespace razorbill
