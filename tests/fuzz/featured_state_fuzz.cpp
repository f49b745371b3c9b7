// The featured-games state (Documents/rzadkitdata.bin) as the kit loads it: any file, or any
// text enciphered into a well-formed one, gives the chosen and rewarded games and the list,
// or an empty state with the file kept aside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RZKit/RZAdKit/RZAdKitHelper.h"
#include "RZKit/RZAdKit/RZAdUnit.h"
#include "RZKit/RZSupport/RZSettings.h"
#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "fuzz_support.h"
#include "support/test_settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lftest::feedArchiveKeys();  // the seeds are enciphered with the tests' keys
    fuzz::useScratchDataFolder("lf_adkit_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using razorbill::RZAdKitHelper;
    fuzz::AutoreleaseScope scope;
    const std::string key = razorbill::RZSettings::stringForKey(razorbill::kRZSettingAdKitCipherKey);
    const std::string path = RZAdKitHelper::dataFilePath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (!fuzz::writeWholeFile(path, fuzz::archiveFileFromInput(data, size, key))) {
        std::perror(path.c_str());
        std::abort();
    }
    RZAdKitHelper::purgeSharedAdKitHelper();
    RZAdKitHelper* kit = RZAdKitHelper::sharedAdKitHelper();
    if (engine::CCArray* list = kit->getFeatureUnitList()) {
        for (engine::CCObject* item : *list) {
            if (auto* unit = dynamic_cast<razorbill::RZAdUnit*>(item)) kit->isGetReward(unit);
        }
    }
    kit->getClickedUnits()->count();
    kit->getFeatureCursor();
    RZAdKitHelper::purgeSharedAdKitHelper();
    std::filesystem::remove_all(engine::CCFileUtilsLinux::getDocumentsPath(), ignored);
    return 0;
}
