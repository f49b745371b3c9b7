#pragma once
// The program's command line.

#include <cstdint>
#include <string>
#include <vector>

namespace razorbill {

struct ScreenshotRequest {
    uint64_t frame = 0;
    std::string file;
};

struct ShellOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool fixedDelta = false;
    uint64_t frames = 0;  // 0: no limit
    bool seedGiven = false;
    uint32_t seed = 0;
    int width = 0;  // 0: the device's default frame
    int height = 0;
    bool tablet = false;
    std::string language;  // "en", "zh" or empty (the locale environment)
    std::string dataDirectory;
    std::string resourceDirectory;
    std::string settingsFile;
    std::string scriptFile;
    std::vector<ScreenshotRequest> screenshots;
    bool journalMemory = false;

    // The frame size the device and --size give.
    int frameWidth() const { return width ? width : (tablet ? 1024 : 1136); }
    int frameHeight() const { return height ? height : (tablet ? 768 : 640); }
};

// Exit status of a refused command line.
constexpr int kExitUsage = 2;

// Parses the arguments. Returns -1 to go on, or the exit status after printing: the usage on
// stdout for --help (0); for a refused command line one line naming the bad flag or value and
// "see lanternfall --help" on stderr (kExitUsage). Nothing else is done: no file or window is
// touched.
int parseShellOptions(int argc, const char* const* argv, ShellOptions* options);

// Prints "lanternfall: REASON" and the pointer to --help on stderr; returns kExitUsage.
int refuseCommandLine(const std::string& reason);

// The usage text --help prints.
std::string shellUsage();

}  // namespace razorbill
