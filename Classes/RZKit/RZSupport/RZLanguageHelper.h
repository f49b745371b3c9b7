#pragma once

namespace razorbill {

enum RZLanguageType {
    kRZLanguageEnglish = 1,
    kRZLanguageChinese = 2,
};

// The language every text and text-bearing image is chosen by: derived once from the
// device language (Chinese gives Chinese, everything else English), then cached.
class RZLanguageHelper {
public:
    static RZLanguageType getCurrentLanguage();
    // Stores the answer; 0 makes the next call ask the device again.
    static void setCurrentLanguage(RZLanguageType language);
};

}  // namespace razorbill
