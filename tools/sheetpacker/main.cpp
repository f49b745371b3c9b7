// sheetpacker: packs PNG pictures into one sprite sheet for the engine: PREFIX.plist (frames
// in property-list format 2 or 3) and PREFIX.pvr.ccz (a PVR texture in a CCZ archive,
// optionally enciphered with the texture key).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageSet.h"
#include "RectPacker.h"
#include "SheetWriter.h"

using namespace sheetpacker;

namespace {

// The defaults quoted here are plain text. They have to be changed by hand together with the
// initial values in SheetOptions and PackOptions.
const char kUsage[] =
    "usage: sheetpacker --output PREFIX [options] INPUT...\n"
    "  INPUT                 a PNG file (frame named by its file name) or a folder (every PNG\n"
    "                        below it, named FOLDER/PATH, e.g. GameLayer/button_1.png)\n"
    "  --output PREFIX       writes PREFIX.plist and PREFIX.pvr.ccz\n"
    "  --format 2|3          sheet property-list format (default 2)\n"
    "  --pvr 2|3             PVR header version (default 3)\n"
    "  --pixel-format F      RGBA8888 (default) or RGBA4444\n"
    "  --key K1,K2,K3,K4     encipher the archive with this 128-bit texture key (hex words)\n"
    "  --key-env NAME        the same, the key read from the environment variable NAME\n"
    "                        (keeps it out of the process list)\n"
    "  --straight-alpha      keep colours unmultiplied (default: premultiplied alpha)\n"
    "  --no-trim             keep transparent borders\n"
    "  --no-rotate           never store a picture turned\n"
    "  --padding N           free pixels between pictures (default 2)\n"
    "  --max-size N          largest sheet side (default 4096)\n"
    "  --pot                 sheet sides are powers of two\n"
    "  --make-folders        create the folder of PREFIX when it is missing\n";

// Accepts a decimal number from low to high, both included, and writes *out only on success, so a
// default held there survives a failure. The whole text must be used: "3x" stops at the x and
// fails, and an empty text leaves end at its start and fails too.
bool parseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so a value left from
    // an earlier call would reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Splits the text at its commas and reads each part as hex, with or without 0x. Words are stored
// as they are read, so a failure at the third leaves the first two already changed; both callers
// end the program then.
bool parseKey(const std::string& text, uint32_t key[4]) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // The first three words need a comma after them and the fourth must have none: "1,2,3"
        // fails at i = 2, "1,2,3,4,5" at i = 3.
        if ((i < 3) != (comma != std::string::npos)) return false;
        const std::string part = text.substr(start, i < 3 ? comma - start : std::string::npos);
        char* end = nullptr;
        errno = 0;
        // Parsed wider than 32 bits so that a word such as 100000000 is seen as too large instead
        // of being cut to 0.
        const unsigned long long value = std::strtoull(part.c_str(), &end, 16);
        if (part.empty() || errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
        key[i] = static_cast<uint32_t>(value);
        // After the fourth word comma is npos and this wraps to 0, which is harmless because the
        // loop ends there.
        start = comma + 1;
    }
    return true;
}

// Returns the exit status, so main can report and leave in one statement. A missing option value
// or a missing output or input ends with 2 instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "sheetpacker: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Reads the options, then gathers, packs and encodes in memory. The two files are written last, so
// a failure before that leaves an existing sheet untouched.
int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> inputs;
    SheetOptions sheet;
    PackOptions pack;
    bool trim = true;
    bool makeFolders = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value by advancing the loop's own i, so the loop
        // does not read it again as an option or input. It exits directly because a lambda cannot
        // return from main.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sheetpacker: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--output") {
            output = value("--output");
        } else if (arg == "--format") {
            if (!parseInt(value("--format"), 2, 3, &sheet.plistFormat)) return fail("--format takes 2 or 3");
        } else if (arg == "--pvr") {
            if (!parseInt(value("--pvr"), 2, 3, &sheet.pvrVersion)) return fail("--pvr takes 2 or 3");
        } else if (arg == "--pixel-format") {
            const std::string format = value("--pixel-format");
            if (format == "RGBA8888")
                sheet.pixelFormat = PixelFormat::RGBA8888;
            else if (format == "RGBA4444")
                sheet.pixelFormat = PixelFormat::RGBA4444;
            else
                return fail("--pixel-format takes RGBA8888 or RGBA4444");
        } else if (arg == "--key") {
            if (!parseKey(value("--key"), sheet.key)) return fail("--key takes four hex words: K1,K2,K3,K4");
            sheet.encipher = true;
        } else if (arg == "--key-env") {
            const char* name = value("--key-env");
            const char* key = std::getenv(name);
            // An unset variable gives null, which must be caught before parseKey builds a string
            // from it. The message shows the variable's name, not its content, so a mistyped key
            // is not printed.
            if (!key || !parseKey(key, sheet.key))
                return fail(std::string("--key-env: ") + name + " holds no key K1,K2,K3,K4");
            sheet.encipher = true;
        } else if (arg == "--straight-alpha") {
            sheet.premultiplied = false;
        } else if (arg == "--no-trim") {
            trim = false;
        } else if (arg == "--no-rotate") {
            pack.allowRotation = false;
        } else if (arg == "--padding") {
            if (!parseInt(value("--padding"), 0, 64, &pack.padding)) return fail("--padding takes 0 to 64");
        } else if (arg == "--max-size") {
            if (!parseInt(value("--max-size"), 1, 16384, &pack.maxSize))
                return fail("--max-size takes 1 to 16384");
        } else if (arg == "--pot") {
            pack.powerOfTwo = true;
        } else if (arg == "--make-folders") {
            makeFolders = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fputs(kUsage, stderr);
            return fail("unknown option " + arg);
        } else {
            // Inputs may stand before, between or after the options.
            inputs.push_back(arg);
        }
    }
    if (output.empty() || inputs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // A mistyped output folder is an error, not a new folder somewhere, unless asked for.
    const std::filesystem::path outputPath(output);
    // A bare prefix such as "ui" has no parent path and goes to the current folder, so there is
    // nothing to check or create.
    if (outputPath.has_parent_path()) {
        std::error_code ec;
        const std::filesystem::path folder = outputPath.parent_path();
        if (makeFolders) {
            std::filesystem::create_directories(folder, ec);
            if (ec) return fail(folder.string() + ": " + ec.message());
        } else if (!std::filesystem::is_directory(folder, ec)) {
            return fail("--output: no folder " + folder.string() + " (--make-folders creates it)");
        }
    }

    std::string error;
    std::vector<Frame> frames;
    if (!collectFrames(inputs, trim, &frames, &error)) return fail(error);
    if (sheet.premultiplied) {
        // Done before findDuplicates, so pictures are compared with the pixel values that go into
        // the sheet.
        for (Frame& frame : frames) premultiply(&frame.pixels);
    }
    findDuplicates(&frames);

    // Identical pictures share one place in the sheet.
    std::vector<PackItem> items;
    // Maps each frame to its entry in items. Frames A, B and a copy of A give 0, 1, 0: two
    // rectangles to pack for three frames.
    std::vector<size_t> itemOf(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].duplicateOf >= 0) {
            // Relies on duplicateOf naming an earlier frame, whose entry is already filled in; a
            // negative value marks a frame that gets its own rectangle.
            itemOf[i] = itemOf[static_cast<size_t>(frames[i].duplicateOf)];
            continue;
        }
        itemOf[i] = items.size();
        PackItem item;
        item.width = frames[i].width;
        item.height = frames[i].height;
        items.push_back(item);
    }
    int width = 0;
    int height = 0;
    // A picture larger than the largest sheet is named; otherwise they fit only apart.
    const std::string largest = std::to_string(pack.maxSize) + "x" + std::to_string(pack.maxSize);
    for (const Frame& frame : frames) {
        // The limit is the same for both sides, so turning a picture could not make it fit and one
        // test covers both positions.
        if (frame.width > pack.maxSize || frame.height > pack.maxSize) {
            return fail(frame.name + ": " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                        " pixels" + (trim ? " after trimming" : "") + ", larger than the largest sheet, " +
                        largest + " (--max-size)");
        }
    }
    if (!packRects(&items, pack, &width, &height))
        return fail("the pictures do not fit together in one sheet of at most " + largest + " (--max-size)");
    std::vector<PackItem> placed(frames.size());
    // Spreads the packed places back to one per frame, so placed[i] belongs to frames[i] and
    // duplicates repeat a place. This needs items to be in the same order after packing as before.
    for (size_t i = 0; i < frames.size(); ++i) placed[i] = items[itemOf[i]];

    const std::vector<uint8_t> rgba = composeSheet(frames, placed, width, height);
    std::vector<uint8_t> archive;
    if (!encodeCcz(encodePvr(rgba, width, height, sheet), sheet, &archive)) return fail("compression failed");

    // The property list names the texture without its folder: prefix "out/ui" gives "ui.pvr.ccz",
    // though the file is written under the full prefix.
    const std::string textureName = outputPath.filename().string() + ".pvr.ccz";
    const std::string plist = sheetPlist(frames, placed, width, height, textureName, sheet);
    // The archive goes first, so when it cannot be written no new property list refers to it.
    if (!writeFile(output + ".pvr.ccz", archive.data(), archive.size(), &error)) return fail(error);
    if (!writeFile(output + ".plist", plist.data(), plist.size(), &error)) return fail(error);

    std::printf("%s.plist: %zu frames in %dx%d\n", output.c_str(), frames.size(), width, height);
    return 0;
}
