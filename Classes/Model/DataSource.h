#pragma once

#include <string>

class AppInfo;
class AppSetting;
class GameUser;

// Owner of the saved records and of the save file "userdata.bin" in the writable folder.
// Made on first use, which loads the file; written at the save points.
class DataSource {
public:
    static constexpr const char* kSaveFileName = "userdata.bin";
    // Where an unreadable save file is moved, so a damaged or foreign file is never lost.
    static constexpr const char* kUnreadableFileName = "userdata.bin.unreadable";

    static DataSource* sharedDataSource();
    // Writes the file when the instance exists; answers whether the file now holds the
    // records (false also when there is no instance).
    static bool saveDataSource();
    // Drops the instance; the next sharedDataSource loads the file again.
    static void purgeDataSource();

    virtual ~DataSource();

    // Writes the file. A failed write is logged and journaled; the records stay as they are
    // for the next save.
    bool save();

    AppInfo* getAppInfo() const { return m_appInfo; }
    AppSetting* getAppSetting() const { return m_appSetting; }
    GameUser* getGameUser() const { return m_gameUser; }

    static std::string saveFilePath();

private:
    DataSource();
    void load();

    AppInfo* m_appInfo = nullptr;
    AppSetting* m_appSetting = nullptr;
    GameUser* m_gameUser = nullptr;
};
