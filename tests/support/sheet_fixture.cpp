/*
 * Builds a sprite sheet from frame descriptions. writeSheet() paints each frame as a one-colour
 * PNG in a staging folder, where the frame's name becomes its relative path, then hands the
 * folder's top-level entries to the packer. digitFrames() only prepares descriptions for it.
 */
#include "support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/platform/CCImage.h"
#include "support/temp_files.h"

namespace fs = std::filesystem;

namespace lftest {

namespace {

bool writePng(const std::string& path, const FrameSpec& spec) {
    std::vector<unsigned char> pixels(static_cast<size_t>(spec.width) * spec.height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = spec.r;
        pixels[i + 1] = spec.g;
        pixels[i + 2] = spec.b;
        pixels[i + 3] = spec.a;
    }
    auto* image = new engine::CCImage();
    bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                       engine::CCImage::kFmtRawData, spec.width, spec.height, 8) &&
              image->saveToFile(path.c_str(), false);
    image->release();
    return ok;
}

}  // namespace

bool writeSheet(const std::string& root, const std::string& key, const std::vector<FrameSpec>& frames) {
    // Removed on every return; std::system() waits for the packer, so its inputs last long enough.
    TempFolder staging("lf_sheet");
    std::map<std::string, bool> inputs;  // top-level files and folders below the staging folder
    for (const FrameSpec& frame : frames) {
        const fs::path file = fs::path(staging.path()) / frame.name;
        fs::create_directories(file.parent_path());
        if (!writePng(file.string(), frame)) {
            ADD_FAILURE() << "cannot write " << file;
            return false;
        }
        // "Pet_1/run_0.png" gives "Pet_1", and "item.png", having no slash, stays whole. The map
        // keeps each entry once, so a folder with many frames is passed to the packer a single
        // time.
        const std::string top = frame.name.substr(0, frame.name.find('/'));
        inputs[staging.path() + top] = true;
    }
    const fs::path output = fs::path(root) / key;
    // The key may itself contain folders, so the parent of the output is created, not just the
    // root.
    fs::create_directories(output.parent_path());
    std::string command =
        std::string("'") + LF_SHEETPACKER + "' --no-trim --no-rotate --output '" + output.string() + "'";
    // Paths are wrapped in plain single quotes, so the root, the key and the frame names must not
    // contain one.
    for (const auto& input : inputs) command += " '" + input.first + "'";
    command += " >/dev/null";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "sheetpacker failed: " << command;
        return false;
    }
    return true;
}

// Twelve frames, digits first, then ":" at index 10 and "." at 11. The colour is left at its
// default, opaque white.
std::vector<FrameSpec> digitFrames(const std::string& prefix, int width, int height) {
    std::vector<FrameSpec> frames;
    for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", "."}) {
        frames.push_back({prefix + c + ".png", width, height});
    }
    return frames;
}

}  // namespace lftest
