/*
 * Turns the argument list into a ShellOptions through CLI11. Parser declares the options: plain
 * ones are written straight into the caller's struct, while numbers, sizes, the device and
 * screenshot requests arrive as text. That text is checked during the parse and converted by
 * parseShellOptions afterwards, with the same helper functions wherever conversion is needed.
 * Rules that involve two options come last, when both values are known. Refusals go through
 * refuseCommandLine, so they share one wording and one exit status.
 */
#include "ShellOptions.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace razorbill {

namespace {

// Reads an unsigned decimal number of at most max and writes *out only on success. Leading zeros
// count towards the length limit, so "007" gives 7 but a 21-character string of zeros and a 7 is
// refused.
bool parseWhole(const std::string& text, uint64_t max, uint64_t* out) {
    // 20 characters are enough for the largest uint64_t, 18446744073709551615.
    if (text.empty() || text.size() > 20) return false;
    // strtoull alone would skip leading blanks, accept a sign (turning "-1" into a huge value) and
    // stop quietly at trailing letters, so anything but digits is refused first.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // strtoull leaves errno alone on success, so an old ERANGE would otherwise look like an
    // overflow here. A 20-digit number such as 99999999999999999999 does overflow and is refused.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > max) return false;
    *out = value;
    return true;
}

// "WxH", each side 1 to 8192 pixels.
bool parseSize(const std::string& text, int* width, int* height) {
    // Splits at the first lowercase x: "1136x640" gives 1136 and 640. In "1x2x3" the second part
    // is "2x3", which the digit check refuses. Both outputs stay untouched on failure.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0;
    uint64_t h = 0;
    if (!parseWhole(text.substr(0, x), 8192, &w) || !parseWhole(text.substr(x + 1), 8192, &h)) return false;
    if (w == 0 || h == 0) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// "N:FILE".
bool parseScreenshot(const std::string& text, ScreenshotRequest* request) {
    // Only the first colon separates, so the file name may hold more of them: "5:a:b.png" is frame
    // 5 and file "a:b.png". "5:" has no file and ":a.png" no frame number; both are refused.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    uint64_t frame = 0;
    if (!parseWhole(text.substr(0, colon), static_cast<uint64_t>(INT64_MAX), &frame)) return false;
    request->frame = frame;
    request->file = text.substr(colon + 1);
    return true;
}

// The CLI11 app together with the text its options are parsed into. The app keeps references to
// these strings and to the caller's ShellOptions, so a Parser must stay where it was built and
// must not outlive those options.
struct Parser {
    CLI::App app{"Lanternfall: two pets, one ground, jump the gaps.", "lanternfall"};
    std::string frames;
    std::string seed;
    std::string size;
    std::string device;
    std::vector<std::string> screenshots;

    // Each check returns an empty string to accept a value, or the message that ends up in the
    // parse error.
    explicit Parser(ShellOptions* o) {
        // Replaces CLI11's default help flag, which also answers to -h; here only the long form
        // remains.
        app.set_help_flag("--help", "Print this help and exit");
        // Only sets the field: parsing still returns -1, and acting on it is left to the caller.
        app.add_flag("--version", o->version, "Print the version from Info.plist and exit");
        app.add_flag("--headless", o->headless, "No window: render offscreen (SDL's offscreen driver)");
        app.add_flag("--fixed-dt", o->fixedDelta,
                     "Every frame advances the clock by exactly one frame interval");
        app.add_option("--frames", frames, "Quit after N frames (N >= 1)")
            ->type_name("N")
            ->check([](const std::string& value) -> std::string {
                uint64_t n = 0;
                return parseWhole(value, static_cast<uint64_t>(INT64_MAX), &n) && n > 0
                           ? std::string()
                           : "\"" + value + "\" is not a frame count from 1";
            });
        app.add_option("--seed", seed, "Seed of the game's random numbers (0 to 4294967295)")
            ->type_name("N")
            ->check([](const std::string& value) -> std::string {
                uint64_t n = 0;
                return parseWhole(value, UINT32_MAX, &n)
                           ? std::string()
                           : "\"" + value + "\" is not a seed from 0 to 4294967295";
            });
        app.add_option("--size", size, "Frame size in pixels (default 1136x640 phone, 1024x768 tablet)")
            ->type_name("WxH")
            ->check([](const std::string& value) -> std::string {
                int w = 0;
                int h = 0;
                return parseSize(value, &w, &h) ? std::string()
                                                : "\"" + value + "\" is not WxH with sides from 1 to 8192";
            });
        app.add_option("--device", device, "Device family: phone (default) or tablet")
            ->type_name("phone|tablet")
            ->check([](const std::string& value) -> std::string {
                return value == "phone" || value == "tablet" ? std::string()
                                                             : "\"" + value + "\" is not phone or tablet";
            });
        app.add_option("--lang", o->language, "Language: en or zh (default: the locale environment)")
            ->type_name("en|zh")
            ->check([](const std::string& value) -> std::string {
                return value == "en" || value == "zh" ? std::string() : "\"" + value + "\" is not en or zh";
            });
        app.add_option("--data-dir", o->dataDirectory,
                       "Put the documents, caches, tmp folders and the journal under DIR")
            ->type_name("DIR")
            ->check([](const std::string& value) -> std::string {
                // An empty name would look the same as the option not being given.
                return value.empty() ? "the folder name is empty" : std::string();
            });
        app.add_option("--resources", o->resourceDirectory, "Resource folder (default: beside the program)")
            ->type_name("DIR")
            ->check([](const std::string& value) -> std::string {
                // ExistingDirectory returns an empty string when the folder exists, so the disk is
                // consulted during the parse. The settings and script paths below get no such
                // check.
                return CLI::ExistingDirectory(value).empty() ? std::string()
                                                             : "\"" + value + "\" is not a folder";
            });
        app.add_option("--settings", o->settingsFile,
                       "Operator settings overriding the built-in ones (plist)")
            ->type_name("FILE");
        app.add_option("--script", o->scriptFile, "Control script feeding events at given frames")
            ->type_name("FILE");
        // A vector option would normally take several values in a row; expected(1) limits each use
        // to one, and TakeAll gathers the values of repeated uses.
        app.add_option("--screenshot-at", screenshots, "Save frame N (from 0) as PNG; repeatable")
            ->type_name("N:FILE")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check([](const std::string& value) -> std::string {
                ScreenshotRequest request;
                return parseScreenshot(value, &request) ? std::string() : "\"" + value + "\" is not N:FILE";
            });
        app.add_flag(
            "--journal-memory", o->journalMemory,
            "Journal the live engine objects, cached textures and resident memory at each new scene");
        app.footer(
            "Keys: Escape is the back key. The keyboard stands in for a touch screen's two thumbs: Left, A "
            "or Z\n"
            "holds the left jump button, Right, L or M the right one; Space or Enter is the tap that starts "
            "a\n"
            "run. The left mouse button and touches are fingers.\n"
            "Folders: documents $XDG_DATA_HOME/lanternfall, caches $XDG_CACHE_HOME/lanternfall, tmp $TMPDIR\n"
            "(--data-dir puts Documents/, Caches/, tmp/ and journal.jsonl under DIR). Settings: Resources/\n"
            "Settings.plist, then $XDG_CONFIG_HOME/lanternfall/Settings.plist, then --settings FILE.");
    }
};

}  // namespace

int refuseCommandLine(const std::string& reason) {
    std::cerr << "lanternfall: " << reason << "\nsee lanternfall --help\n" << std::flush;
    return kExitUsage;
}

// Parser needs options to bind to, but nothing is parsed here, so a throwaway set serves.
std::string shellUsage() {
    ShellOptions unused;
    Parser parser(&unused);
    return parser.app.help();
}

int parseShellOptions(int argc, const char* const* argv, ShellOptions* options) {
    *options = ShellOptions();
    Parser parser(options);
    try {
        parser.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so this handler has to come first; otherwise --help
        // would be refused with kExitUsage.
        options->help = true;
        std::cout << parser.app.help() << std::flush;
        return 0;
    } catch (const CLI::ParseError& error) {
        return refuseCommandLine(error.what());
    }
    // The checks refuse empty text, so an empty string here means the option was absent. The
    // result can be ignored because the check already accepted the same text with the same limit.
    // A given count is at least 1, which leaves 0 free to mean no limit.
    if (!parser.frames.empty()) parseWhole(parser.frames, static_cast<uint64_t>(INT64_MAX), &options->frames);
    if (!parser.seed.empty()) {
        uint64_t seed = 0;
        parseWhole(parser.seed, UINT32_MAX, &seed);
        // Tells --seed 0 apart from no seed, since both leave the value at 0.
        options->seedGiven = true;
        options->seed = static_cast<uint32_t>(seed);
    }
    if (!parser.size.empty()) parseSize(parser.size, &options->width, &options->height);
    // Without --device the text is empty, which selects the phone.
    options->tablet = parser.device == "tablet";
    for (const std::string& text : parser.screenshots) {
        ScreenshotRequest request;
        parseScreenshot(text, &request);
        // Frames count from 0, so --frames 10 draws 0 to 9: a screenshot at 9 passes and one at 10
        // is refused. The test waits until after the parse because the two options may come in
        // either order.
        if (options->frames != 0 && request.frame >= options->frames) {
            return refuseCommandLine("--screenshot-at: frame " + std::to_string(request.frame) +
                                     " is never drawn with --frames " + std::to_string(options->frames));
        }
        options->screenshots.push_back(request);
    }
    return -1;
}

}  // namespace razorbill
