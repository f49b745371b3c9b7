/*
 * Reads the texture key from the settings and hands it to the archive loader. The switch is asked
 * first, then the four parts are parsed in turn, and the loader is called only when all four are
 * good, so it never receives half a key.
 */
#include "AppDelegate/TextureKeySetting.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RZKit/RZSupport/RZSettings.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/zip_support/ZipUtils.h"

using razorbill::RZSettings;

namespace {

// "0x" and one to eight hexadecimal digits.
bool parseKeyPart(const std::string& text, uint32_t* value) {
    // At most eight digits keep the value within 32 bits; "0x1F" gives 31.
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    // Each digit is checked because strtoul would quietly stop at the first bad character and
    // return what it had so far.
    for (size_t i = 2; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    *value = static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
    return true;
}

bool encryptionEnabled() {
    std::string value = RZSettings::stringForKey("kGameTextureEncrptionEnable");
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Anything but these three words, in whatever case, leaves encryption on.
    return !(value == "false" || value == "0" || value == "no");
}

}  // namespace

bool applyTextureKeySetting() {
    if (!encryptionEnabled()) return false;
    uint32_t parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "kGameTexturePvrSecretKey" + std::to_string(i + 1);
        if (!parseKeyPart(RZSettings::stringForKey(name.c_str()), &parts[i])) {
            engine::CCLog("applyTextureKeySetting(): setting %s is missing or not hexadecimal", name.c_str());
            return false;
        }
    }
    engine::ZipUtils::ccSetPvrEncryptionKey(parts[0], parts[1], parts[2], parts[3]);
    return true;
}
