#pragma once
// The offer-wall networks' clients (Waps, LiMei, Tapjoy, YouMi): what the adapters ask of a
// network and the answers they rely on. Every answer arrives later on the main thread,
// never inside the call; a network may also never answer, so callers time out.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace razorbill {

// A balance query's answer as the network sent it.
struct OfferWallBalance {
    bool ok = false;       // the query succeeded
    bool present = false;  // the answer carries a balance at all
    std::string value;     // the balance's text, which need not be a number
};

// One offer of a network's list (YouMi's offer screens).
struct OfferWallOffer {
    std::string name;
    std::string adText;
    std::string taskBrief;
    std::string taskSteps;  // may hold "{0}" (point name) and "{2}" (application name)
    int points = 0;
    std::string iconUrl;
};

// Points a network reports it gave the player (YouMi).
struct OfferWallPointRecord {
    float amount = 0;
    std::string productName;  // may be empty
};

class OfferWallService {
public:
    // The client of a network ("waps", "limei", "tapjoy", "youmi"); the stand-in is
    // installed on first use when none is.
    static OfferWallService* shared(const std::string& network);
    static void install(const std::string& network, std::unique_ptr<OfferWallService> service);
    // Drops every installed client (tests).
    static void reset();

    virtual ~OfferWallService() = default;

    // Connects with the application's credentials (never journaled or logged).
    virtual void connect(const std::string& appId, const std::string& secret,
                         std::function<void(bool ok)> done) = 0;
    virtual void queryBalance(std::function<void(const OfferWallBalance&)> done) = 0;
    // Spends the amount; done gets success and the amount the network confirms.
    virtual void spend(int amount, std::function<void(bool ok, int amount)> done) = 0;
    // Loads an ad of the kind ("interstitial", "wall", "fullscreen").
    virtual void loadAd(const std::string& kind, std::function<void(bool ok)> done) = 0;
    virtual bool isAdReady(const std::string& kind) = 0;
    // Shows a loaded ad or the offer wall ("wall"); closed runs when the player closes it.
    // False when nothing could be shown.
    virtual bool showAd(const std::string& kind, std::function<void()> closed) = 0;
    // A page of offers (YouMi's list), pages from 1: done gets success and the offers.
    virtual void requestOffers(
        int page, int count,
        std::function<void(bool ok, const std::vector<OfferWallOffer>& offers)> done) = 0;
    // The player chose to install an offer.
    virtual void installOffer(const OfferWallOffer& offer) = 0;
    // Points the network reports by itself, as records (YouMi); one listener at a time,
    // null to stop listening.
    virtual void setPointsListener(
        std::function<void(const std::vector<OfferWallPointRecord>&)> listener) = 0;
};

}  // namespace razorbill
