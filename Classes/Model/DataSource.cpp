/*
 * Owns the three records and moves them between memory and one encrypted file. The first access
 * builds records with default values and then lets the file override them; saving gathers the same
 * records under the same names. An unreadable file leaves the defaults in force. Nothing here
 * saves by itself, so changes last only if a save runs before the instance is purged or the
 * process ends.
 */
#include "Model/DataSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Model/AppData.h"
#include "Model/GameData.h"
#include "RZKit/RZCoder/RZCoder.h"
#include "RZKit/RZCoder/RZKeyedArchiver.h"
#include "RZKit/RZSupport/RZBridge.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"

using namespace engine;
using namespace razorbill;

namespace {

DataSource* s_sharedDataSource = nullptr;

CCString* cipherKey() { return CCString::create(RZSettings::stringForKey(kRZSettingGameSaveCipherKey)); }

// Tells a first run, which has no file, from a file that exists but could not be read. Also false
// when the path cannot be reached.
bool fileExists(const std::string& path) {
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

DataSource* DataSource::sharedDataSource() {
    if (!s_sharedDataSource) {
        // Assigned before load runs, so a call to sharedDataSource made during loading would get
        // this instance instead of starting another.
        s_sharedDataSource = new DataSource();
        s_sharedDataSource->load();
    }
    return s_sharedDataSource;
}

// Does not create the instance: doing so would load the file only to write it back.
bool DataSource::saveDataSource() { return s_sharedDataSource ? s_sharedDataSource->save() : false; }

void DataSource::purgeDataSource() {
    // Nothing is written here, so save first to keep changes. Record pointers obtained earlier
    // without a retain must not be used afterwards.
    delete s_sharedDataSource;
    s_sharedDataSource = nullptr;
}

DataSource::DataSource()
    : m_appInfo(new AppInfo()), m_appSetting(new AppSetting()), m_gameUser(new GameUser()) {}

DataSource::~DataSource() {
    // Releases only this object's reference; a record retained elsewhere lives on, but is no
    // longer the one saved.
    CC_SAFE_RELEASE(m_appInfo);
    CC_SAFE_RELEASE(m_appSetting);
    CC_SAFE_RELEASE(m_gameUser);
}

std::string DataSource::saveFilePath() {
    return CCFileUtils::sharedFileUtils()->getWritablePath() + kSaveFileName;
}

void DataSource::load() {
    const std::string path = saveFilePath();
    CCString* key = cipherKey();
    CCDictionary* root = RZKeyedArchiver::unarchiveFromFile(key, CCString::create(path));
    if (root) {
        const std::pair<const char*, RZCoding*> records[] = {
            {"appInfo", m_appInfo}, {"appSetting", m_appSetting}, {"gameUser", m_gameUser}};
        for (const auto& [name, record] : records) {
            // A name that is absent, or holds something other than a coder, gives null, and that
            // record keeps its constructor defaults while the others still load.
            if (auto* coder = dynamic_cast<RZCoder*>(root->objectForKey(name))) record->initWithCoder(coder);
        }
    } else if (key->length() > 0 && fileExists(path)) {
        // Damaged, foreign or written under another key: keep it aside instead of letting the
        // next save overwrite it.
        const std::string aside = CCFileUtils::sharedFileUtils()->getWritablePath() + kUnreadableFileName;
        // Both names are in the same folder, so this is a plain rename. On POSIX it replaces a
        // file set aside earlier, so the latest one is kept.
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            CCLog("DataSource::load(): unreadable %s moved to %s; starting with defaults", path.c_str(),
                  aside.c_str());
        } else {
            CCLog("DataSource::load(): unreadable %s left in place (%s); starting with defaults",
                  path.c_str(), std::strerror(errno));
        }
    }
    // Must follow the decoding, which would otherwise overwrite the adopted version with the
    // stored one. The answer is dropped, and a later call in the same run finds the versions
    // equal.
    m_appInfo->updateVersion();
}

bool DataSource::save() {
    CCDictionary* root = CCDictionary::create();
    // These names must match the ones in load, or the record is skipped there and comes back with
    // defaults.
    root->setObject(m_appInfo, "appInfo");
    root->setObject(m_appSetting, "appSetting");
    root->setObject(m_gameUser, "gameUser");
    const std::string path = saveFilePath();
    std::string reason;
    const bool saved =
        RZKeyedArchiver::archiveDictionarytoFile(root, cipherKey(), CCString::create(path), &reason);
    if (!saved) {
        // The old file stays as it was; the game plays on and saves again at the next chance.
        CCLog("DataSource::save(): %s: %s", path.c_str(), reason.c_str());
        RZJournal("save", "failed", {{"file", path}, {"error", reason}});
    }
    return saved;
}
