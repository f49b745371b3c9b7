/*
 * Runs the cycle from a downloaded list of games to a pop-up, a click, a detected install and a
 * reward. One shared helper holds the state: load fills it from the file, prepareFeatureGames asks
 * the request manager for a list, and the answer returns through didLoadFeatureList.
 * showFeatureAlert walks that list with a cursor, clickedToInstallAdUnit puts chosen units into
 * m_clickedUnits, and check moves the installed ones to m_rewardedUnitIDs. State changes stay in
 * memory until save runs; check calls it itself before it pays, other changes wait for
 * saveAdKitData.
 */
#include "RZKit/RZAdKit/RZAdKitHelper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RZKit/RZAdKit/RZAdDate.h"
#include "RZKit/RZAdKit/RZFeatureAlertView.h"
#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZKeyedArchiver.h"
#include "RZKit/RZPointWall/RZPointWallHandler.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "RZKit/RZSupport/RZUmengHelper.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"

using engine::CCArray;
using engine::CCDictElement;
using engine::CCDictionary;
using engine::CCNode;
using engine::CCObject;
using engine::CCString;

namespace razorbill {

const char* const kRZAdKitDataFileName = "rzadkitdata.bin";

namespace {

// Holds one reference, given up in purgeSharedAdKitHelper. Null means that nothing is loaded,
// which saveAdKitData and checkReward take as nothing to do.
RZAdKitHelper* s_sharedAdKitHelper = nullptr;

const long long kListLifetime = 86400;  // seconds a downloaded list stays fresh
const long long kHourly = 3600;
const long long kDaily = 86400;

// Whether a stamp is younger than the span. A stamp in the future (a clock set back, or a
// damaged file) counts as old, so it never blocks the refresh or the pop-up.
bool isWithin(RZAdDate* stamp, long long span) {
    // No stamp means it never happened, so the action is due. The span itself is excluded: with
    // 3600, an age of 3599 seconds is still within and 3600 is not.
    if (!stamp) return false;
    const long long age = RZAdDate::create()->secondsSinceDate(stamp);
    return age >= 0 && age < span;
}

// Any type other than kAdTypeFeatured is reported under the point-wall event, including a number
// read from a state file that matches no known type.
const char* eventIdOf(RZAdType type) {
    return type == kAdTypeFeatured ? "RZAdKitFeatured" : "RZAdKitPointWall";
}

// "<English name><suffix>"; a missing name is empty.
std::string labelOf(RZAdUnit* unit, const char* suffix) {
    // A unit named "Foo" clicked by the player gives "Foo_Click"; without an English name the
    // label is just "_Click".
    CCString* name = unit->getAppNameEn();
    return (name ? name->getString() : std::string()) + suffix;
}

// Both load and save take the key from here, so the file is read with the same setting it was
// written with.
CCString* cipherKey() { return CCString::create(RZSettings::stringForKey(kRZSettingAdKitCipherKey)); }

// Null when the entry is missing or of another type. The result is not autoreleased: load stores
// it straight into a member, and the destructor or the next replacement releases it.
RZAdDate* decodeDate(CCDictionary* root, const char* key) {
    auto* coder = dynamic_cast<RZCoder*>(root->objectForKey(key));
    if (!coder) return nullptr;
    auto* date = new RZAdDate();
    date->initWithCoder(coder);
    return date;  // one reference for the caller
}

// Whether every stamp the state holds is a date a file may hold.
bool datesInRange(CCDictionary* root) {
    // These names must match the ones save writes. A missing stamp is no damage, since save leaves
    // out dates that were never set.
    for (const char* key : {"updateFeatureListDate", "showFeatureAlertDate"}) {
        auto* coder = dynamic_cast<RZCoder*>(root->objectForKey(key));
        if (!coder) continue;
        RZAdDate probe;
        probe.initWithCoder(coder);
        if (probe.decodedOutOfRange()) return false;
    }
    return true;
}

// A new array of the units decoded from the entry's records, in order: no more than a
// downloaded list keeps, whatever the file holds.
CCArray* decodeUnitList(CCDictionary* root, const char* key) {
    // Created with new and handed over with that one reference, so the caller stores it without a
    // retain. Elements that are not coders are skipped and do not count towards the limit.
    auto* list = new CCArray();
    list->init();
    auto* source = dynamic_cast<CCArray*>(root->objectForKey(key));
    CCObject* element = nullptr;
    CCARRAY_FOREACH(source, element) {
        if (list->count() >= RZAdRequestManager::kMaxFeatureListUnits) break;
        auto* coder = dynamic_cast<RZCoder*>(element);
        if (!coder) continue;
        RZAdUnit* unit = RZAdUnit::create();
        unit->initWithCoder(coder);
        list->addObject(unit);
    }
    return list;
}

// Moves a state file that cannot be read out of the way, so the next save does not
// destroy what may still be recovered from it.
void moveAside(const std::string& path) {
    // The time in the name keeps files set aside at different seconds apart, so a later damaged
    // file does not replace an earlier one.
    const std::string aside = path + ".unreadable-" + std::to_string(RZAdDate::currentSeconds());
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        engine::CCLog("RZAdKitHelper::load(): the featured-games state %s could not be read; kept as %s",
                      path.c_str(), aside.c_str());
    } else {
        engine::CCLog(
            "RZAdKitHelper::load(): the featured-games state %s could not be read nor moved aside: %s",
            path.c_str(), std::strerror(errno));
    }
}

}  // namespace

RZAdKitHelper* RZAdKitHelper::sharedAdKitHelper() {
    if (!s_sharedAdKitHelper) {
        s_sharedAdKitHelper = new RZAdKitHelper();
        s_sharedAdKitHelper->load();
    }
    return s_sharedAdKitHelper;
}

void RZAdKitHelper::purgeSharedAdKitHelper() {
    if (!s_sharedAdKitHelper) return;
    RZAdKitHelper* helper = s_sharedAdKitHelper;
    // Cleared before the release, so a static call made while the helper is being destroyed finds
    // no helper instead of a dying one.
    s_sharedAdKitHelper = nullptr;
    helper->release();
}

void RZAdKitHelper::saveAdKitData() {
    if (s_sharedAdKitHelper) s_sharedAdKitHelper->save();
}

void RZAdKitHelper::checkReward() {
    if (s_sharedAdKitHelper) s_sharedAdKitHelper->check();
}

std::string RZAdKitHelper::dataFilePath() {
    return engine::CCFileUtils::sharedFileUtils()->getWritablePath() + kRZAdKitDataFileName;
}

RZAdKitHelper::RZAdKitHelper() = default;

RZAdKitHelper::~RZAdKitHelper() {
    if (m_requestManager) {
        // An answer still in flight reaches the manager, which no longer reports here.
        m_requestManager->setDelegate(nullptr);
        m_requestManager->release();
    }
    CC_SAFE_RELEASE(m_clickedUnits);
    CC_SAFE_RELEASE(m_rewardedUnitIDs);
    CC_SAFE_RELEASE(m_featureUnitList);
    CC_SAFE_RELEASE(m_wallUnitList);
    CC_SAFE_RELEASE(m_updateFeatureListDate);
    CC_SAFE_RELEASE(m_showFeatureAlertDate);
}

void RZAdKitHelper::load() {
    // Only a text of exactly one character from 0 to 3 changes the mode: "2" gives hourly, while
    // "12", "4" or an empty text leave the pop-up on always.
    m_featureAlertDisplayMode = kFeatureAlertDisplayAlways;
    if (CCString* mode = RZUmengHelper::getConfigParams("RZAdKitFeatureAlertDisplay")) {
        const std::string& text = mode->getString();
        if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') m_featureAlertDisplayMode = text[0] - '0';
    }

    const std::string path = dataFilePath();
    CCDictionary* root = RZKeyedArchiver::unarchiveFromFile(cipherKey(), CCString::create(path));
    if (root && !datesInRange(root)) {
        // A stamp no clock can give: the file is damaged, and kept aside like any other.
        root = nullptr;
        moveAside(path);
    } else if (!root && engine::CCFileUtils::sharedFileUtils()->isFileExist(path)) {
        moveAside(path);
    }

    // The members below are assigned without releasing older values, so load may run only once, on
    // a newly created helper. The cursor is not part of the file and starts at the front after
    // each load.
    m_clickedUnits = new CCDictionary();
    m_featureCursor = 0;
    if (!root) {
        m_rewardedUnitIDs = new CCArray();
        m_rewardedUnitIDs->init();
        m_featureUnitList = new CCArray();
        m_featureUnitList->init();
        m_wallUnitList = new CCArray();
        m_wallUnitList->init();
        return;
    }

    if (auto* clicked = dynamic_cast<CCDictionary*>(root->objectForKey("clickedUnits"))) {
        // The loop reads text keys through getStrKeyString, so a dictionary keyed in another way
        // is passed over.
        if (clicked->getKeyType() == CCDictionary::kCCDictStr) {
            CCDictElement* element = nullptr;
            CCDICT_FOREACH(clicked, element) {
                auto* coder = dynamic_cast<RZCoder*>(element->getObject());
                if (!coder) continue;
                RZAdUnit* unit = RZAdUnit::create();
                unit->initWithCoder(coder);
                // Stored under the key from the file, not under the decoded unit's own store id.
                m_clickedUnits->setObject(unit, element->getStrKeyString());
            }
        }
    }

    m_rewardedUnitIDs = new CCArray();
    m_rewardedUnitIDs->init();
    if (auto* rewarded = dynamic_cast<CCArray*>(root->objectForKey("rewardedUnitIDs"))) {
        // Only texts are store ids; anything else in the entry is dropped.
        CCObject* element = nullptr;
        CCARRAY_FOREACH(rewarded, element) {
            if (dynamic_cast<CCString*>(element)) m_rewardedUnitIDs->addObject(element);
        }
    }
    m_featureUnitList = decodeUnitList(root, "featureUnitList");
    m_wallUnitList = decodeUnitList(root, "wallUnitList");
    // Either date may come back null, which isWithin treats as old: the next prepareFeatureGames
    // downloads, and the next pop-up is not held back.
    m_updateFeatureListDate = decodeDate(root, "updateFeatureListDate");
    m_showFeatureAlertDate = decodeDate(root, "showFeatureAlertDate");
}

void RZAdKitHelper::prepareFeatureGames() {
    // Only a successful answer renews this date, so after a failed download the next call asks
    // again at once.
    if (isWithin(m_updateFeatureListDate, kListLifetime)) return;
    // A build without a featured-games server asks nobody.
    if (RZSettings::stringForKey(kRZSettingFeaturedGamesHost).empty()) {
        if (!m_reportedOff) RZJournal("featured-games", "off", {{"reason", "no kFeaturedGamesHost set"}});
        m_reportedOff = true;
        return;
    }
    // Created on first need and then reused, because the flag that stops a second parallel request
    // lives in the manager.
    if (!m_requestManager) {
        m_requestManager = new RZAdRequestManager();
        m_requestManager->setDelegate(this);
    }
    m_requestManager->loadFeatureList();
}

bool RZAdKitHelper::showFeatureAlert(RZFeatureAlertView* alert, CCNode* parent) {
    if (!alert || !parent) return false;
    // With nothing to offer, this call only starts a download; the pop-up has to wait for a later
    // call. This comes before the display mode, so the list is fetched even when the mode is
    // never.
    if (!m_featureUnitList || m_featureUnitList->count() == 0) {
        prepareFeatureGames();
        return false;
    }
    switch (m_featureAlertDisplayMode) {
        case kFeatureAlertDisplayNever:
            return false;
        case kFeatureAlertDisplayHourly:
            if (isWithin(m_showFeatureAlertDate, kHourly)) return false;
            break;
        case kFeatureAlertDisplayDaily:
            if (isWithin(m_showFeatureAlertDate, kDaily)) return false;
            break;
        default:
            break;
    }

    const unsigned int count = m_featureUnitList->count();
    // The cursor runs past the end once the last game has been shown, or when removals have
    // shortened the list. With 3 games it goes 0, 1, 2, and a 3 starts over at 0.
    if (m_featureCursor < 0 || static_cast<unsigned int>(m_featureCursor) >= count) m_featureCursor = 0;

    const std::string ownAppID = RZSettings::stringForKey(kRZSettingAppID);
    std::vector<CCObject*> removals;
    RZAdUnit* chosen = nullptr;
    int chosenIndex = -1;
    // The search runs from the cursor to the end and does not wrap within one call. With 5 games,
    // cursor 3 and the last two installed, both are removed and the call returns false; the cursor
    // 3 then equals the new count, so the next call starts at 0.
    for (unsigned int i = static_cast<unsigned int>(m_featureCursor); i < count; ++i) {
        auto* unit = dynamic_cast<RZAdUnit*>(m_featureUnitList->objectAtIndex(i));
        if (!unit) continue;
        const bool own = unit->getAppID() && unit->getAppID()->getString() == ownAppID;
        // The download already dropped installed games and this game, but the list may be a day
        // old or come from the state file, and a game may have been installed or rewarded since.
        if (own || unit->isInstalled() || isGetReward(unit)) {
            // Only noted here: removing at once would shift the indexes and make count wrong while
            // the loop still uses them.
            removals.push_back(unit);
            continue;
        }
        chosen = unit;
        chosenIndex = static_cast<int>(i);
        break;
    }

    // Held across the removals and the pop-up's calls.
    if (chosen) chosen->retain();
    for (CCObject* unit : removals) m_featureUnitList->removeObject(unit);
    if (!chosen) return false;

    // Entries removed in front of the chosen one have shifted it down: the next search
    // starts right after it.
    m_featureCursor = chosenIndex - static_cast<int>(removals.size()) + 1;

    RZUmengHelper::event(eventIdOf(kAdTypeFeatured), labelOf(chosen, "_Display").c_str());

    // The hourly and daily limits count from this moment. The stamp is renewed only when a game
    // was found, so a call that shows nothing does not delay the next pop-up.
    CC_SAFE_RELEASE(m_showFeatureAlertDate);
    m_showFeatureAlertDate = new RZAdDate();

    alert->reload(chosen);
    alert->showInNode(parent);
    chosen->release();
    return true;
}

bool RZAdKitHelper::isGetReward(RZAdUnit* unit) {
    // A unit without a store id can't be matched and counts as not rewarded.
    if (!unit || !unit->getAppID() || !m_rewardedUnitIDs) return false;
    CCObject* element = nullptr;
    CCARRAY_FOREACH(m_rewardedUnitIDs, element) {
        auto* id = dynamic_cast<CCString*>(element);
        if (id && id->getString() == unit->getAppID()->getString()) return true;
    }
    return false;
}

void RZAdKitHelper::clickedToInstallAdUnit(RZAdType type, RZAdUnit* unit) {
    if (!unit) return;
    // Kept on the unit and saved with it, so that check can later report the install under the
    // event the click came from.
    unit->setAdType(type);
    RZUmengHelper::event(eventIdOf(type), labelOf(unit, "_Click").c_str());
    // Without a store id the click is still reported, but there is no key to follow the install
    // by, so no reward can come from it.
    if (!unit->getAppID()) return;
    if (!m_clickedUnits) m_clickedUnits = new CCDictionary();
    const std::string& id = unit->getAppID()->getString();
    if (!m_clickedUnits->objectForKey(id)) m_clickedUnits->setObject(unit, id);
}

void RZAdKitHelper::check() {
    if (!m_clickedUnits || m_clickedUnits->count() == 0) return;
    if (!m_rewardedUnitIDs) {
        m_rewardedUnitIDs = new CCArray();
        m_rewardedUnitIDs->init();
    }

    // Keys are collected first and removed after the loop, since the dictionary must not change
    // while it is being walked. Games that are neither rewarded nor installed stay for a later
    // check.
    std::vector<std::string> dropped;
    CCArray* batch = CCArray::create();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_clickedUnits, element) {
        auto* unit = dynamic_cast<RZAdUnit*>(element->getObject());
        if (!unit) continue;
        if (isGetReward(unit)) {
            dropped.push_back(element->getStrKeyString());
        } else if (unit->isInstalled()) {
            dropped.push_back(element->getStrKeyString());
            batch->addObject(unit);
        }
    }
    // Whatever was dropped here had been rewarded before, so nothing is paid and no save is
    // forced.
    if (batch->count() == 0) {
        for (const std::string& key : dropped) m_clickedUnits->removeObjectForKey(key);
        return;
    }

    // The rewards are written down before anyone hears of them: a reward whose record
    // cannot be saved is not paid now, and is found again by the next check.
    const unsigned int rewardedBefore = m_rewardedUnitIDs->count();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(batch, object) {
        auto* unit = static_cast<RZAdUnit*>(object);
        if (unit->getAppID()) m_rewardedUnitIDs->addObject(unit->getAppID());
    }
    std::vector<std::pair<std::string, CCObject*>> removed;
    for (const std::string& key : dropped) {
        CCObject* unit = m_clickedUnits->objectForKey(key);
        // The dictionary gives up its reference on removal; this one keeps the unit alive until
        // the save has succeeded or the unit is put back.
        unit->retain();
        removed.emplace_back(key, unit);
        m_clickedUnits->removeObjectForKey(key);
    }

    // The file must already show the new state, so ids are added and clicks removed before this
    // call. If it fails, both changes are undone below and the memory again matches what was there
    // before.
    const bool saved = save();
    for (auto& entry : removed) {
        if (!saved) m_clickedUnits->setObject(entry.second, entry.first);
        entry.second->release();
    }
    if (!saved) {
        while (m_rewardedUnitIDs->count() > rewardedBefore) m_rewardedUnitIDs->removeLastObject();
        return;
    }

    // Reached only after a successful save. From here on isGetReward answers true for these store
    // ids, so a later check does not pay them twice.
    CCARRAY_FOREACH(batch, object) {
        auto* unit = static_cast<RZAdUnit*>(object);
        RZUmengHelper::event(eventIdOf(unit->getAdType()), labelOf(unit, "_Install").c_str());
    }
    RZPointWallHandler::didRecievePoint(batch, kAdPlatformOwn);
}

// Entries are left out for null members, and the names must stay equal to those load and
// datesInRange look up. The cursor and the display mode are not written.
bool RZAdKitHelper::save() {
    CCDictionary* root = CCDictionary::create();
    RZCoder* coder = RZCoder::create(root);
    if (m_clickedUnits) coder->encodeDictionaryForKey(m_clickedUnits, "clickedUnits");
    if (m_rewardedUnitIDs) coder->encodeArrayForKeyTo(m_rewardedUnitIDs, "rewardedUnitIDs", root);
    if (m_featureUnitList) coder->encodeArrayForKeyTo(m_featureUnitList, "featureUnitList", root);
    if (m_wallUnitList) coder->encodeArrayForKeyTo(m_wallUnitList, "wallUnitList", root);
    if (m_updateFeatureListDate) coder->encodeObjectForKey(m_updateFeatureListDate, "updateFeatureListDate");
    if (m_showFeatureAlertDate) coder->encodeObjectForKey(m_showFeatureAlertDate, "showFeatureAlertDate");
    const std::string path = dataFilePath();
    std::string reason;
    const bool saved =
        RZKeyedArchiver::archiveDictionarytoFile(root, cipherKey(), CCString::create(path), &reason);
    if (!saved) {
        engine::CCLog("RZAdKitHelper::save(): %s: %s", path.c_str(), reason.c_str());
        RZJournal("save", "failed", {{"file", path}, {"error", reason}});
    }
    return saved;
}

void RZAdKitHelper::didLoadFeatureListFailed(const char* error) {
    // The manager passes an empty text when no response came at all; that and null both become "no
    // answer".
    const std::string reason = error && *error ? error : "no answer";
    engine::CCLog("RZAdKitHelper::didLoadFeatureListFailed(): the featured list was not taken: %s",
                  reason.c_str());
    RZJournal("featured-games", "list-failed", {{"reason", reason}});
}

void RZAdKitHelper::didLoadFeatureList(CCArray* units) {
    CC_SAFE_RELEASE(m_updateFeatureListDate);
    // Renewed even when the list is empty, so a server with nothing to offer is asked again only
    // after a day.
    m_updateFeatureListDate = new RZAdDate();
    // The new list is retained before the old one is released, so being handed the array already
    // held does not destroy it.
    CC_SAFE_RETAIN(units);
    CC_SAFE_RELEASE(m_featureUnitList);
    m_featureUnitList = units;
    if (!m_featureUnitList) {
        m_featureUnitList = new CCArray();
        m_featureUnitList->init();
    }
    // The old position means nothing in the new list, so showing starts with its first game.
    m_featureCursor = 0;
}

void RZAdKitHelper::didLoadWallListFailed(const char*) {}

void RZAdKitHelper::didLoadWallList(CCArray*) {}

}  // namespace razorbill
