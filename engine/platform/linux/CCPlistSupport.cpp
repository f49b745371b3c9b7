#include "platform/linux/CCFileUtilsLinux.h"

namespace engine {

CCDictionary* CCFileUtilsLinux::createCCDictionaryWithContentsOfFile(const std::string&) { return nullptr; }
bool CCFileUtilsLinux::writeToFile(CCDictionary*, const std::string&) { return false; }
CCArray* CCFileUtilsLinux::createCCArrayWithContentsOfFile(const std::string&) { return nullptr; }

}  // namespace engine
