/*
 * Fetches the list file for the device family and turns its JSON into units for the delegate.
 * loadFeatureList sends one request and sets a flag; the response handler clears it, checks
 * transport, size and structure in that order, and then filters the records. Each answer ends in
 * exactly one delegate call, either a failure with a text or a list, provided a delegate is set.
 */
#include "RZKit/RZAdKit/RZAdRequestManager.h"

#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZJson/RZJSON.h"
#include "RZKit/RZSupport/RZGameCommon.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "network/HttpClient.h"

using engine::CCArray;
using engine::CCDictionary;
using engine::CCHttpClient;
using engine::CCHttpRequest;
using engine::CCHttpResponse;
using engine::CCObject;

namespace razorbill {

const char* const kRZSettingFeaturedGamesHost = "kFeaturedGamesHost";
const char* const kRZSettingAppID = "kAppID";

namespace {

const char kParserFailed[] = "Parser Failed";

}  // namespace

int RZAdRequestManager::getPlatform() { return RZGameCommon::isRunOniPad() ? 2 : 1; }

std::string RZAdRequestManager::getFeatureListUrl() { return getFeatureListUrl(getPlatform()); }

std::string RZAdRequestManager::getFeatureListUrl(int platform) {
    // Codes other than 1, 2 and 3 keep this file. getPlatform returns only 1 or 2, so the Android
    // file and this one need an explicit code.
    const char* path = "FeaturedGames/Featured-WP.txt";
    switch (platform) {
        case 1:
            path = "FeaturedGames/Featured-iPhone.txt";
            break;
        case 2:
            path = "FeaturedGames/Featured-iPad.txt";
            break;
        case 3:
            path = "FeaturedGames/Featured-Android.txt";
            break;
        default:
            break;
    }
    // The list decides what the player is sent to: it is fetched over verified TLS only.
    return "https://" + RZSettings::stringForKey(kRZSettingFeaturedGamesHost) + "/" + path;
}

void RZAdRequestManager::loadFeatureList() {
    // A second call while a request is running is ignored; its caller is served by the answer
    // already on its way.
    if (m_loadingFeatureList) return;
    m_loadingFeatureList = true;
    auto* request = new CCHttpRequest();
    request->setUrl(getFeatureListUrl().c_str());
    request->setRequestType(CCHttpRequest::kHttpGet);
    request->setResponseCallback(this, httpresponse_selector(RZAdRequestManager::didLoadFeatureList));
    CCHttpClient::getInstance()->send(request);
    request->release();
}

void RZAdRequestManager::didLoadFeatureList(CCHttpClient*, CCHttpResponse* response) {
    // Cleared before any exit, so each outcome allows a new request, even one started from inside
    // the delegate call.
    m_loadingFeatureList = false;
    if (!response) {
        if (m_delegate) m_delegate->didLoadFeatureListFailed("");
        return;
    }
    if (!response->isSucceed()) {
        if (m_delegate) m_delegate->didLoadFeatureListFailed(response->getErrorBuffer());
        return;
    }

    const std::vector<char>& body = *response->getResponseData();
    // The limit itself is accepted: 262144 bytes are parsed, 262145 are refused.
    if (body.size() > kMaxFeatureListBytes) {
        const std::string error = "Featured list of " + std::to_string(body.size()) + " bytes is over the " +
                                  std::to_string(kMaxFeatureListBytes) + " read";
        if (m_delegate) m_delegate->didLoadFeatureListFailed(error.c_str());
        return;
    }
    RZJSON* json = RZJSON::create();
    // Unreadable JSON, a root that is not a dictionary and a missing "FeaturedGames" array all end
    // in the same parser error.
    auto* root = dynamic_cast<CCDictionary*>(json->objectWithBytes(body.data(), body.size()));
    CCArray* games = root ? dynamic_cast<CCArray*>(root->objectForKey("FeaturedGames")) : nullptr;
    if (!games) {
        if (m_delegate) m_delegate->didLoadFeatureListFailed(kParserFailed);
        return;
    }

    const std::string ownAppID = RZSettings::stringForKey(kRZSettingAppID);
    CCArray* units = CCArray::create();
    CCObject* element = nullptr;
    CCARRAY_FOREACH(games, element) {
        // Counts the units kept, not the records read, so skipped records do not use up places.
        if (units->count() >= kMaxFeatureListUnits) break;
        auto* record = dynamic_cast<CCDictionary*>(element);
        if (!record) continue;
        RZAdUnit* unit = RZAdUnit::create(record);
        if (unit->isInstalled()) continue;
        if (unit->getAppID() && unit->getAppID()->getString() == ownAppID) continue;
        units->addObject(unit);
    }
    // An empty list is a success too; the helper then renews its date.
    if (m_delegate) m_delegate->didLoadFeatureList(units);
}

}  // namespace razorbill
