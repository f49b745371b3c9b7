#pragma once

#include <cstddef>
#include <string>

#include "engine/cocoa/CCObject.h"

namespace engine {
class CCArray;
class CCHttpClient;
class CCHttpResponse;
}  // namespace engine

namespace razorbill {

// Receiver of the list requests' outcomes. Called on the main thread.
class RZAdRequestManagerDelegate {
public:
    virtual ~RZAdRequestManagerDelegate() = default;
    // The list request failed; error is a text, possibly empty.
    virtual void didLoadFeatureListFailed(const char* error) = 0;
    // The list arrived: the kept RZAdUnit records in list order, possibly none.
    virtual void didLoadFeatureList(engine::CCArray* units) = 0;
    virtual void didLoadWallListFailed(const char* error) = 0;
    virtual void didLoadWallList(engine::CCArray* units) = 0;
};

// Settings the list request reads.
extern const char* const kRZSettingFeaturedGamesHost;  // host[:port] of the featured-games server
extern const char* const kRZSettingAppID;              // this game's store id

// Downloads the featured-games list of the device family through the engine's HTTP
// client, turns it into RZAdUnit records and drops installed games and this game.
// At most one list request is in flight.
class RZAdRequestManager : public engine::CCObject {
public:
    // The list as read: a longer answer is refused before it is parsed, and only the first
    // games kept are handed on (the pop-up offers one at a time), so neither the frame that
    // parses it nor the state file it is saved into grows with what a server sends.
    static constexpr size_t kMaxFeatureListBytes = 256 * 1024;
    static constexpr unsigned int kMaxFeatureListUnits = 50;

    RZAdRequestManager() = default;

    // Not retained.
    void setDelegate(RZAdRequestManagerDelegate* delegate) { m_delegate = delegate; }
    RZAdRequestManagerDelegate* getDelegate() const { return m_delegate; }

    // Sends the list request unless one is in flight.
    void loadFeatureList();
    bool isLoadingFeatureList() const { return m_loadingFeatureList; }

    // 2 on a tablet, else 1: selects the list file.
    static int getPlatform();
    // "https://<host>/FeaturedGames/Featured-<family>.txt" for the kit's platform code.
    static std::string getFeatureListUrl();
    static std::string getFeatureListUrl(int platform);

    // The response handler (main thread).
    void didLoadFeatureList(engine::CCHttpClient* client, engine::CCHttpResponse* response);

private:
    bool m_loadingFeatureList = false;
    bool m_loadingWallList = false;  // reserved for a point-wall list
    RZAdRequestManagerDelegate* m_delegate = nullptr;
};

}  // namespace razorbill
