// The save file (Documents/userdata.bin) as the game loads it at start: any file, or any text
// enciphered into a well-formed one, gives the records or fresh ones with the file kept aside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Model/DataSource.h"
#include "Model/GameData.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "fuzz_support.h"
#include "support/test_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lftest::feedArchiveKeys();  // the seeds are enciphered with the tests' keys
    fuzz::useScratchDataFolder("lf_save_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::AutoreleaseScope scope;
    const std::string key = razorbill::RZSettings::stringForKey(razorbill::kRZSettingGameSaveCipherKey);
    const std::string path = DataSource::saveFilePath();
    if (!fuzz::writeWholeFile(path, fuzz::archiveFileFromInput(data, size, key))) {
        std::perror(path.c_str());
        std::abort();
    }
    DataSource::purgeDataSource();
    if (DataSource* source = DataSource::sharedDataSource()) {
        if (source->getGameUser()) source->getGameUser()->getTopTime();
    }
    DataSource::purgeDataSource();
    std::error_code ignored;
    std::filesystem::remove_all(engine::CCFileUtilsLinux::getDocumentsPath(), ignored);
    return 0;
}
