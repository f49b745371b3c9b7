/*
 * Answers which language the game uses from one cached number, filled by the first query and
 * replaced by the setter.
 */
#include "RZKit/RZSupport/RZLanguageHelper.h"

#include "RZKit/RZSupport/RZPlatformInfo.h"

namespace razorbill {

namespace {
int s_language = 0;  // 0: not yet known
constexpr int kEngineLanguageChinese = 1;
}  // namespace

RZLanguageType RZLanguageHelper::getCurrentLanguage() {
    if (s_language == 0) {
        // Both outcomes are nonzero, which keeps 0 free to mean that the device must be asked.
        s_language = RZPlatformInfo::getDeviceLanguage() == kEngineLanguageChinese ? kRZLanguageChinese
                                                                                   : kRZLanguageEnglish;
    }
    return static_cast<RZLanguageType>(s_language);
}

void RZLanguageHelper::setCurrentLanguage(RZLanguageType language) {
    s_language = static_cast<int>(language);
}

}  // namespace razorbill
