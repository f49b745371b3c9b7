#pragma once

#include <string>

namespace engine {

// The engine's key-value settings store. The game keeps its settings in its own save file,
// so no instance is ever made; only the purge the director calls remains.
class CCUserDefault {
public:
    // Always null here.
    static CCUserDefault* sharedUserDefault() { return s_pUserDefault; }
    static void purgeSharedUserDefault();
    static const std::string& getXMLFilePath() { return s_filePath; }

private:
    static CCUserDefault* s_pUserDefault;
    static std::string s_filePath;
};

}  // namespace engine
